// Feeds arbitrary bytes to the keyed archive reader. Whatever decodes is
// written back and read again, which must succeed.
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

class Probe : public quillon::KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("FuzzProbe"); }
    void encodeWithCoder(quillon::KeyedArchiver &coder) const override
    {
        coder.encodeObject(value, QStringLiteral("value"));
    }
    QVariant value;
};

const quillon::KeyedClassTable &table()
{
    static const quillon::KeyedClassTable classes{
        {QStringLiteral("FuzzProbe"), [](quillon::KeyedUnarchiver &coder) -> quillon::KeyedCodingPtr {
             auto probe = std::make_shared<Probe>();
             probe->value = coder.decodeObjectForKey(QStringLiteral("value"));
             return probe;
         }}};
    return classes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant value = quillon::KeyedUnarchiver::unarchiveObjectWithData(bytes, table());
    if (value.isValid()) {
        const QByteArray again = quillon::KeyedArchiver::archivedDataWithRootObject(value);
        // Strings holding NUL cannot be written; everything else must come back.
        if (!again.isEmpty() && !quillon::KeyedUnarchiver::unarchiveObjectWithData(again, table()).isValid())
            std::abort();
    }
    return 0;
}
