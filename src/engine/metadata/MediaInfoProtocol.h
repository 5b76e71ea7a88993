#pragma once

// The frames the program and the media helper exchange over their socket.
// Plain C++ with no Qt, so that the helper stays small.
//
// A frame is a 32-bit little-endian payload length followed by the payload;
// a payload is a sequence of fields, each a 32-bit little-endian length
// followed by that many bytes.
//   request: path, then one query per field
//   answer:  one value per query, in order
// A query is "<stream kind>:<parameter>" (the library's value), "<stream
// kind>@<element>" (the text of that element of the classic XML report, as
// the report's last track of the kind that has it gives it; "" when none
// does) or "inform" (the whole classic XML report).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::mediainfo_protocol {

// The query for the whole report.
inline constexpr std::string_view kWholeReport = "inform";

// The stream kinds in the library's numbering, named as the report names them.
inline constexpr const char *kStreamKinds[] = {"General", "Video", "Audio", "Text", "Other", "Image", "Menu"};

// A request holds a path and a few dozen short queries.
inline constexpr std::uint32_t kMaxRequestBytes = 1u << 20;
// A report of a real file is a few kilobytes; more than this is refused.
inline constexpr std::uint32_t kMaxAnswerBytes = 32u << 20;

inline void appendLength(std::string &out, std::uint32_t length)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((length >> shift) & 0xFF));
}

inline std::uint32_t readLength(const char *bytes)
{
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return length;
}

// The whole frame, length header included, for these fields.
inline std::string frame(const std::vector<std::string> &fields)
{
    std::string payload;
    for (const std::string &field : fields) {
        appendLength(payload, std::uint32_t(field.size()));
        payload += field;
    }
    std::string out;
    out.reserve(payload.size() + 4);
    appendLength(out, std::uint32_t(payload.size()));
    out += payload;
    return out;
}

// Splits a payload into its fields; false when a length runs past its end.
inline bool splitFields(std::string_view payload, std::vector<std::string> &fields)
{
    fields.clear();
    while (!payload.empty()) {
        if (payload.size() < 4)
            return false;
        const std::uint32_t length = readLength(payload.data());
        payload.remove_prefix(4);
        if (length > payload.size())
            return false;
        fields.emplace_back(payload.substr(0, length));
        payload.remove_prefix(length);
    }
    return true;
}

} // namespace quillon::mediainfo_protocol
