#pragma once

#include <QByteArray>

#include <cstdint>

namespace quillon {

struct BinaryPlistLimits
{
    qsizetype maxBytes = 32 * 1024 * 1024;
    // Nodes of the tree as a parser expands it (a shared object counts once per reference).
    std::uint64_t maxNodes = 1'000'000;
    int maxDepth = 128;
};

// Walks the structure of a binary property list ("bplist00") without building
// it: trailer, offset table, every reachable object's bounds and references,
// nesting depth, reference cycles and the size of the expanded tree. A list
// that passes can be handed to libplist, whose parser recurses without limits
// and copies shared objects once per reference.
bool isSafeBinaryPropertyList(const QByteArray &data, const BinaryPlistLimits &limits = {});

} // namespace quillon
