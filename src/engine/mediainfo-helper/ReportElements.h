#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace quillon::mediainfo_helper {

// The texts of single elements of the library's classic XML report, read
// straight from the opened handle without building the report: the element
// of a name inside a track of a kind is the first field of the stream that
// the report shows (its inform flag is set and its value is not empty) and
// whose name, made an XML name as the report makes it, is that name. As in
// the report's walk, the last track of the kind that has the element gives
// it, and a value the report would carry as base64 gives nothing.
//
// The names and flags of the library's standard fields are the same for
// every file: they are learnt once per stream kind; the fields a file adds
// of its own are looked at for every file.
class ReportElements
{
public:
    // The element's text for every name, "" where the report has none.
    std::vector<std::string> read(void *handle, int streamKind, const std::vector<std::string> &names);

private:
    struct Kind
    {
        bool learnt = false;
        std::size_t standardFields = 0;
        // Shown standard fields by element name, in field order.
        std::map<std::string, std::vector<std::size_t>> shown;
    };

    void learn(void *handle, int streamKind, std::size_t stream, Kind &kind);
    static std::size_t standardFieldCount(int streamKind);

    std::map<int, Kind> kinds_;
};

} // namespace quillon::mediainfo_helper
