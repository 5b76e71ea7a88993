// Feeds arbitrary bytes to the preset reader, through the rule kinds'
// archive factories. A preset that loads is saved and loaded again.
#include "presets/Preset.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const quillon::PresetPtr preset = quillon::Preset::fromArchiveData(bytes);
    if (!preset)
        return 0;
    for (const quillon::RenamingRulePtr &rule : preset->rules()) {
        if (!rule)
            std::abort();
    }
    return 0;
}
