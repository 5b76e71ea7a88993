/*
 * Checks a binary property list without building it. run reads the trailer for the reference
 * width, object count, top object and offset table, then walks the reference graph depth-first
 * with an explicit stack. parseObject checks that each object it reaches has a valid type and lies
 * between the header and the offset table. The walk rejects cycles, nesting past maxDepth,
 * references past the object count, non-ASCII dictionary keys, and expanded trees larger than
 * maxNodes.
 */
#include "platform/BinaryPlistCheck.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillon {

namespace {

constexpr std::uint64_t kTrailerSize = 32;
constexpr std::uint64_t kHeaderSize = 8;

// run fills the trailer fields from the data. offsetOf, refAt and parseObject read them, so they
// hold only after run has checked the trailer.
class Checker
{
public:
    Checker(const QByteArray &data, const BinaryPlistLimits &limits)
        : bytes_(reinterpret_cast<const std::uint8_t *>(data.constData())),
          size_(std::uint64_t(data.size())),
          limits_(limits)
    {
    }

    bool run();

private:
    // The references of an array or dictionary, filled in by parseObject. Other objects keep
    // refCount 0, so the walk has nothing to follow.
    struct Object
    {
        std::uint64_t refsStart = 0; // first reference byte
        std::uint64_t refCount = 0;  // references held (dict: keys then values)
        std::uint64_t keyCount = 0;  // dict keys among them
    };

    // Reads width bytes at at, most significant first. The caller must have checked the range, and
    // a width of at most 8 fits the result.
    std::uint64_t readBigEndian(std::uint64_t at, unsigned width) const
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | bytes_[at + i];
        return v;
    }
    // Checks that [at, at + length) ends by end without letting a huge length wrap around: at 10,
    // length 2^64 - 5 and end 100 fails because length > 90.
    bool fits(std::uint64_t at, std::uint64_t length, std::uint64_t end) const
    {
        return at <= end && length <= end - at;
    }
    bool parseObject(std::uint64_t index, Object &out) const;
    bool isAsciiKeyObject(std::uint64_t index) const;
    // index must be below objectCount_, which run has checked fits inside the table.
    std::uint64_t offsetOf(std::uint64_t index) const
    {
        return readBigEndian(offsetTable_ + index * offsetSize_, offsetSize_);
    }
    std::uint64_t refAt(const Object &o, std::uint64_t i) const
    {
        return readBigEndian(o.refsStart + i * refSize_, refSize_);
    }

    const std::uint8_t *bytes_;
    std::uint64_t size_;
    BinaryPlistLimits limits_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTable_ = 0;
};

// Dictionary keys must be ASCII strings without NUL: libplist aborts on a
// key whose length disagrees with strlen, and keyed archives only ever use
// plain ASCII keys. The object's bounds are checked when it is entered.
bool Checker::isAsciiKeyObject(std::uint64_t index) const
{
    // parseObject first proves that the string's count and bytes lie before the offset table, so
    // the raw reads below stay in range.
    Object unused;
    if (!parseObject(index, unused))
        return false;
    std::uint64_t at = offsetOf(index);
    // A high nibble of 5 marks an ASCII string in the format. Any other type is refused as a key.
    const std::uint8_t marker = bytes_[at++];
    if ((marker >> 4) != 0x5)
        return false;
    std::uint64_t count = marker & 0x0F;
    // A low nibble of 0x0F means the length follows as an integer whose low nibble is log2 of its
    // width: 0x11 gives a 2-byte length.
    if (count == 0x0F) {
        const unsigned width = 1u << (bytes_[at] & 0x0F);
        count = readBigEndian(at + 1, width);
        at += 1 + width;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        if (bytes_[at + i] == 0 || bytes_[at + i] > 0x7F)
            return false;
    }
    return true;
}

// Checks that the object at index has a known type and lies wholly between the header and the
// offset table. For arrays and dictionaries it also fills out with where their references start
// and how many there are.
bool Checker::parseObject(std::uint64_t index, Object &out) const
{
    const std::uint64_t at = offsetOf(index);
    const std::uint64_t end = offsetTable_;
    // Objects sit after the 8-byte header and before the offset table.
    if (at < kHeaderSize || at >= end)
        return false;
    const std::uint8_t marker = bytes_[at];
    const std::uint8_t high = marker >> 4, low = marker & 0x0F;
    std::uint64_t pos = at + 1;

    // The count is the low nibble, or, when that nibble is 0x0F, an integer of 1, 2, 4 or 8 bytes
    // that follows the marker.
    auto readCount = [&](std::uint64_t &count) {
        if (low != 0x0F) {
            count = low;
            return true;
        }
        if (!fits(pos, 1, end))
            return false;
        const std::uint8_t intMarker = bytes_[pos++];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return false;
        const unsigned width = 1u << (intMarker & 0x0F);
        if (!fits(pos, width, end))
            return false;
        count = readBigEndian(pos, width);
        pos += width;
        return true;
    };

    std::uint64_t count = 0;
    switch (high) {
    case 0x0: // booleans only
        return low == 0x8 || low == 0x9;
    case 0x1:
        // Integers take 2^low bytes, with low at most 4 (16 bytes). Reals take 4 or 8 bytes, and
        // dates take 8.
        return low <= 4 && fits(pos, std::uint64_t(1) << low, end);
    case 0x2:
        return (low == 2 || low == 3) && fits(pos, std::uint64_t(1) << low, end);
    case 0x3:
        return low == 3 && fits(pos, 8, end);
    case 0x4:
    case 0x5:
        // Data and ASCII strings take count bytes.
        return readCount(count) && fits(pos, count, end);
    case 0x6:
        // UTF-16 strings take 2 bytes per unit. Requiring count <= end keeps count * 2 from
        // overflowing.
        return readCount(count) && count <= end && fits(pos, count * 2, end);
    case 0x8:
        // UIDs take low + 1 bytes: 1, 2, 4 or 8.
        return (low == 0 || low == 1 || low == 3 || low == 7) && fits(pos, low + 1u, end);
    case 0xA:
    case 0xD: {
        if (!readCount(count) || count > end)
            return false;
        // A dictionary holds count key references followed by count value references.
        const std::uint64_t refs = high == 0xD ? count * 2 : count;
        // refs > end / refSize_ rejects counts whose byte length would overflow before fits is
        // asked.
        if (refs > end / refSize_ || !fits(pos, refs * refSize_, end))
            return false;
        out.refsStart = pos;
        out.refCount = refs;
        out.keyCount = high == 0xD ? count : 0;
        return true;
    }
    default:
        return false;
    }
}

bool Checker::run()
{
    // Rejects data above maxBytes or shorter than header, trailer and one object byte (41 bytes).
    if (size_ > std::uint64_t(limits_.maxBytes) || size_ < kHeaderSize + kTrailerSize + 1)
        return false;
    if (std::string_view(reinterpret_cast<const char *>(bytes_), kHeaderSize) != "bplist00")
        return false;

    const std::uint64_t trailer = size_ - kTrailerSize;
    // In the trailer, bytes 6 and 7 are the offset and reference widths. Three 8-byte big-endian
    // fields follow: object count, top object and offset-table start.
    offsetSize_ = bytes_[trailer + 6];
    refSize_ = bytes_[trailer + 7];
    objectCount_ = readBigEndian(trailer + 8, 8);
    topObject_ = readBigEndian(trailer + 16, 8);
    offsetTable_ = readBigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
        return false;
    // maxNodes also bounds the object count, which keeps the per-object vectors below within that
    // limit.
    if (objectCount_ == 0 || objectCount_ > limits_.maxNodes || topObject_ >= objectCount_)
        return false;
    // The offset table must lie between the header and the trailer and hold objectCount_ entries:
    // a table at 100, a trailer at 140 and 4-byte offsets allow 10 objects.
    if (offsetTable_ < kHeaderSize || offsetTable_ > trailer
        || objectCount_ > (trailer - offsetTable_) / offsetSize_)
        return false;

    // Depth-first walk with an explicit stack; state 1 = on the stack (a
    // reference back to it is a cycle), 2 = done with its expanded size known.
    std::vector<std::uint8_t> state(objectCount_, 0);
    // Caches the expanded size of each finished object, so later references add that size without
    // walking the object again.
    std::vector<std::uint64_t> treeSize(objectCount_, 0);
    struct Frame
    {
        std::uint64_t index;
        Object object;
        std::uint64_t next = 0;
        std::uint64_t size = 1;
    };
    std::vector<Frame> stack;
    // Sizes saturate at maxNodes + 1, so sums cannot overflow yet still exceed the limit.
    const std::uint64_t cap = limits_.maxNodes + 1;

    auto enter = [&](std::uint64_t index) {
        Frame f{index, {}};
        if (!parseObject(index, f.object))
            return false;
        // The stack height is the depth, and at most maxDepth frames are ever pushed.
        if (stack.size() >= std::size_t(limits_.maxDepth))
            return false;
        state[index] = 1;
        stack.push_back(f);
        return true;
    };
    if (!enter(topObject_))
        return false;
    while (!stack.empty()) {
        Frame &top = stack.back();
        // Once every reference has been followed, the object is finished and its saturated size is
        // added to its parent's size.
        if (top.next == top.object.refCount) {
            state[top.index] = 2;
            treeSize[top.index] = top.size;
            const std::uint64_t size = top.size;
            stack.pop_back();
            if (!stack.empty())
                stack.back().size = std::min(cap, stack.back().size + size);
            else if (size > limits_.maxNodes)
                return false;
            continue;
        }
        const std::uint64_t child = refAt(top.object, top.next);
        // In a dictionary the first keyCount references are keys.
        const bool isKey = top.next < top.object.keyCount;
        ++top.next;
        if (child >= objectCount_)
            return false;
        if (isKey && !isAsciiKeyObject(child))
            return false;
        // A reference to an object still on the stack closes a cycle.
        if (state[child] == 1)
            return false;
        // A shared object already walked counts again at its full expanded size, once per
        // reference.
        if (state[child] == 2) {
            top.size = std::min(cap, top.size + treeSize[child]);
            if (top.size > limits_.maxNodes)
                return false;
            continue;
        }
        // The push may reallocate the stack, but top is bound afresh at the start of the next
        // pass.
        if (!enter(child))
            return false;
    }
    return true;
}

} // namespace

bool isSafeBinaryPropertyList(const QByteArray &data, const BinaryPlistLimits &limits)
{
    return Checker(data, limits).run();
}

} // namespace quillon
