/*
 * Reads single elements of the library's classic XML report by querying fields of an open handle.
 * The count of standard fields per stream kind comes once from the library's parameter list. learn
 * then indexes, per kind, which standard fields the report shows under each element name. read
 * uses that index on every track, and scans the file's own extra fields only when some name is
 * still unfound. Across tracks, each later track that has a name overwrites its value, so the last
 * such track wins.
 */
#include "engine/mediainfo-helper/ReportElements.h"

#include "engine/metadata/MediaInfoProtocol.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

namespace quillon::mediainfo_helper {

namespace {

std::string field(void *handle, int streamKind, std::size_t stream, std::size_t index, MediaInfo_info_C what)
{
    // The library reuses its answer buffer: copy at once.
    const char *text = MediaInfoA_GetI(handle, static_cast<MediaInfo_stream_C>(streamKind), stream, index, what);
    return text ? std::string(text) : std::string();
}

// The first character of the options string decides whether the report shows the field; an empty
// string means not shown.
bool shownInReport(const std::string &options)
{
    return !options.empty() && options[0] == 'Y';
}

// The element name the classic report gives a field name.
std::string xmlName(const std::string &fieldName)
{
    std::string out;
    out.reserve(fieldName.size() + 1);
    for (const char c : fieldName) {
        // Letters, digits and '_' are kept, and the listed punctuation becomes '_'; e.g. "Bit
        // rate/String" gives "Bit_rate_String".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            out += c;
        else if (c != '\0' && std::strchr(" /()*,:@", c))
            out += '_';
        // Every other character is left out of the name.
    }
    // A name starting with a digit gets a leading '_', e.g. "3D" becomes "_3D"; a name with no
    // kept characters becomes "Unknown".
    if (!out.empty() && out[0] >= '0' && out[0] <= '9')
        out.insert(out.begin(), '_');
    if (out.empty())
        out = "Unknown";
    return out;
}

// Whether the report carries the value as base64 instead of text.
bool isBinary(const std::string &value)
{
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Any control byte other than newline and carriage return marks the value binary, so a tab
        // does too.
        if (byte < 0x20 && byte != '\n' && byte != '\r')
            return true;
    }
    return false;
}

// The field's name as the report names it: its text name, else its name.
std::string reportName(void *handle, int streamKind, std::size_t stream, std::size_t index)
{
    std::string name = field(handle, streamKind, stream, index, MediaInfo_Info_Name_Text);
    // Falls back to the plain field name when the text name is empty.
    if (name.empty())
        name = field(handle, streamKind, stream, index, MediaInfo_Info_Name);
    return xmlName(name);
}

} // namespace

std::size_t ReportElements::standardFieldCount(int streamKind)
{
    // The parameter list names each stream kind on a line of its own,
    // followed by one line per standard field of that kind.
    static const std::vector<std::size_t> counts = [] {
        std::vector<std::size_t> out(MediaInfo_Stream_Max, 0);
        const char *list = MediaInfoA_Option(nullptr, "Info_Parameters_CSV", "");
        const std::string text = list ? list : "";
        int kind = -1;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            // The trailing carriage return is dropped so that CRLF lines still match the kind
            // names.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            bool heading = false;
            // A line equal to a kind name starts that kind. Every other line after the first
            // heading counts one field, and lines before any heading are not counted.
            for (int k = 0; k < int(std::size(mediainfo_protocol::kStreamKinds)); ++k) {
                if (line == mediainfo_protocol::kStreamKinds[k]) {
                    kind = k;
                    heading = true;
                }
            }
            if (!heading && kind >= 0)
                ++out[std::size_t(kind)];
        }
        return out;
    }();
    return streamKind >= 0 && std::size_t(streamKind) < counts.size() ? counts[std::size_t(streamKind)] : 0;
}

void ReportElements::learn(void *handle, int streamKind, std::size_t stream, Kind &kind)
{
    const std::size_t fields = MediaInfoA_Count_Get(handle, static_cast<MediaInfo_stream_C>(streamKind), stream);
    // Capped at the fields this stream actually has, so every index learnt is valid for the
    // learning track.
    kind.standardFields = std::min(standardFieldCount(streamKind), fields);
    for (std::size_t i = 0; i < kind.standardFields; ++i) {
        if (shownInReport(field(handle, streamKind, stream, i, MediaInfo_Info_Options)))
            kind.shown[reportName(handle, streamKind, stream, i)].push_back(i);
    }
    kind.learnt = true;
}

std::vector<std::string> ReportElements::read(void *handle, int streamKind, const std::vector<std::string> &names)
{
    std::vector<std::string> out(names.size());
    const auto kindC = static_cast<MediaInfo_stream_C>(streamKind);
    // A stream number of size_t(-1) makes Count_Get return the number of tracks of this kind
    // instead of a field count.
    const std::size_t streams = MediaInfoA_Count_Get(handle, kindC, std::size_t(-1));
    Kind &kind = kinds_[streamKind];
    for (std::size_t stream = 0; stream < streams; ++stream) {
        // The index is learnt from the first track of this kind in the first file that has one,
        // and reused for every later file and track.
        if (!kind.learnt)
            learn(handle, streamKind, stream, kind);
        // The first shown value of each name in this track; found[i] says
        // whether names[i] has an element here at all.
        std::vector<std::string> values(names.size());
        std::vector<bool> found(names.size(), false);
        bool missing = false;
        for (std::size_t n = 0; n < names.size(); ++n) {
            const auto candidates = kind.shown.find(names[n]);
            if (candidates != kind.shown.end()) {
                // Candidates are in field order, so the first shown field with non-empty text
                // gives the value.
                for (const std::size_t i : candidates->second) {
                    std::string value = field(handle, streamKind, stream, i, MediaInfo_Info_Text);
                    if (!value.empty()) {
                        values[n] = std::move(value);
                        found[n] = true;
                        break;
                    }
                }
            }
            missing = missing || !found[n];
        }
        // Fields of the file's own come after the standard ones.
        const std::size_t fields = MediaInfoA_Count_Get(handle, kindC, stream);
        // Runs only when a name is still missing after the standard fields. missing is not
        // recomputed inside the loop, so once started it checks every extra field.
        for (std::size_t i = kind.standardFields; missing && i < fields; ++i) {
            if (!shownInReport(field(handle, streamKind, stream, i, MediaInfo_Info_Options)))
                continue;
            const std::string name = reportName(handle, streamKind, stream, i);
            for (std::size_t n = 0; n < names.size(); ++n) {
                // A name already found keeps its value, and a later extra field with the same name
                // is ignored.
                if (found[n] || names[n] != name)
                    continue;
                std::string value = field(handle, streamKind, stream, i, MediaInfo_Info_Text);
                if (!value.empty()) {
                    values[n] = std::move(value);
                    found[n] = true;
                }
            }
        }
        for (std::size_t n = 0; n < names.size(); ++n) {
            // Only found, non-binary values overwrite out. A later track without the element keeps
            // an earlier track's value, and a binary value leaves the slot as it was.
            if (found[n] && !isBinary(values[n]))
                out[n] = std::move(values[n]);
        }
    }
    return out;
}

} // namespace quillon::mediainfo_helper
