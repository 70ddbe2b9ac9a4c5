/*
 * Opens a record file for reading and walks its table-name entries in key order. For each name it
 * joins that table's definition parts into one stream, decodes the stream into a layout and adds
 * the result to the list. Every path after a successful beginRead reaches endRead. A status that
 * stops the walk is returned, and the tables listed before it stay in the list.
 */
#include "store/file/catalog.h"

#include <chrono>
#include <memory>

#include "store/file/entry_keys.h"
#include "store/file/record_file.h"
#include "store/file/table_definition.h"

namespace chronoly {

Status listStoredTables(FileSystem& fs, const std::string& path, std::vector<StoredTable>* tables) {
    tables->clear();
    std::unique_ptr<RecordFile> file;
    Status s = RecordFile::open(fs, path, false, std::chrono::milliseconds(5000), &file);
    if (!s.ok()) return s;
    s = file->beginRead(std::chrono::milliseconds(5000));
    if (!s.ok()) return s;
    EntryTree& tree = file->tree();
    const std::string namePrefix = tableNameKey("");
    std::optional<EntryView> e;
    s = tree.seek(namePrefix, Seek::AtOrAfter, &e);
    while (s.ok() && e && startsWith(e->key, namePrefix)) {
        StoredTable t;
        // A name entry's key is the kind byte followed by the name, so substr(1) drops the kind
        // byte.
        t.name = std::string(e->key.substr(1));
        if (e->data.size() != 4) {
            s = Status::driver(driver_err::kDamagedFile, "Damaged name entry of table " + t.name);
            break;
        }
        t.number = readBigEndian32(e->data);
        std::string stream;
        // Parts are read from 0 up to the first missing one; the 0xFFFF check stops the 16-bit
        // counter before it wraps back to 0.
        for (std::uint16_t part = 0; s.ok(); ++part) {
            std::optional<EntryView> d;
            s = tree.find(definitionKey(t.number, part), &d);
            if (!d) break;
            stream += d->data;
            if (part == 0xFFFF) break;
        }
        if (!s.ok()) break;
        std::string why;
        auto layout = decodeTableDefinition(
            std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), &why);
        if (!layout) {
            s = Status::driver(driver_err::kDamagedFile,
                               "Damaged definition of table " + t.name + ": " + why);
            break;
        }
        t.layout = std::move(*layout);
        // An UNNAMED table opens under the path alone, any other under path\!name.
        t.layout.declaredName = t.name == "UNNAMED" ? path : path + "\\!" + t.name;
        tables->push_back(std::move(t));
        const std::string key(e->key);
        // The key is copied before seeking because the seek overwrites e, whose views point into
        // the tree.
        s = tree.seek(key, Seek::After, &e);
    }
    file->endRead();
    return s;
}

}  // namespace chronoly
