#pragma once

#include <string>
#include <utility>
#include <vector>

class QJsonObject;

// A stand-in's journal file: one JSON object a line (UTF-8), appended by every process of the
// stand-in that its configuration points here, each line in one write so that the processes do
// not mix their lines.
class JournalFile
{
public:
    // An empty path keeps no journal.
    explicit JournalFile(std::string path = {}) : file(std::move(path)) {}

    const std::string& path() const { return file; }

protected:
    // Appends `line` (one whole line, its newline included) in one write; nothing without a path
    // or when the file cannot be opened.
    void append_line(const std::string& line) const;
    // The objects of the file's lines in order; lines that do not parse as one are skipped.
    static std::vector<QJsonObject> objects(const std::string& path);
    // The text of `key`; empty when the object has none.
    static std::string text_of(const QJsonObject& object, const char* key);

private:
    std::string file;
};
