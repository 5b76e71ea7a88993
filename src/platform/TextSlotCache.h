#pragma once

#include <QString>

#include <cstdint>

namespace quillon {

// What a thread last found for a text, looked up by where the text's
// characters lie: texts that live for the whole run (the catalogue's names,
// string literals) are found again without hashing them. A slot counts only
// while its copy of the text still equals the text asked for, so a text
// made anew at a reused address is never mistaken for another.
template <typename Value, int Slots = 256>
class TextSlotCache
{
public:
    const Value *find(const QString &text) const
    {
        const Slot &slot = slots_[indexOf(text)];
        if (slot.data != text.constData() || !slot.filled || slot.text != text)
            return nullptr;
        return &slot.value;
    }

    void remember(const QString &text, const Value &value)
    {
        Slot &slot = slots_[indexOf(text)];
        slot.data = text.constData();
        slot.text = text;
        slot.value = value;
        slot.filled = true;
    }

private:
    struct Slot
    {
        const QChar *data = nullptr;
        QString text;
        Value value{};
        bool filled = false;
    };

    static int indexOf(const QString &text)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(text.constData());
        return int((address >> 4) ^ (address >> 12)) & (Slots - 1);
    }

    Slot slots_[Slots];
};

} // namespace quillon
