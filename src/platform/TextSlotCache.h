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
        // Two places per text, so that two texts that meet do not push each
        // other out.
        const int index = indexOf(text);
        for (const Slot *slot : {&slots_[index], &slots_[index ^ 1]}) {
            if (slot->data == text.constData() && slot->filled && slot->text == text)
                return &slot->value;
        }
        return nullptr;
    }

    void remember(const QString &text, const Value &value)
    {
        const int index = indexOf(text);
        const int other = index ^ 1;
        Slot &slot = slots_[slots_[index].filled && !slots_[other].filled ? other : index];
        slot.data = text.constData();
        // A copy of its own: sharing the text would count its references
        // from every thread.
        slot.text = QString(text.constData(), text.size());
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
        const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(text.constData()));
        return int((address * 0x9E3779B97F4A7C15ull) >> 40) & (Slots - 1);
    }

    Slot slots_[Slots];
};

} // namespace quillon
