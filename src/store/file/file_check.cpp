#include "store/file/file_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "store/file/entry_keys.h"
#include "store/file/record_file.h"
#include "store/file/table_definition.h"

namespace chronoly {

namespace {

constexpr std::size_t kMaxFaults = 100;

class Checker {
public:
    Checker(RecordFile& file, CheckReport& report) : file_(file), report_(report) {}

    void run() {
        const FileState& state = file_.state();
        if (state.rootAddress != 0) {
            walk(state.rootAddress, -1, std::nullopt, std::nullopt);
        }
        checkSpace();
        checkTables();
    }

private:
    void fault(std::string text) {
        if (report_.faults.size() < kMaxFaults) report_.faults.push_back(std::move(text));
    }

    // Records a page's space; false when it overlaps one seen before.
    bool claim(std::uint32_t address, std::uint32_t space, const char* what) {
        auto next = used_.lower_bound(address);
        if ((next != used_.end() && next->first < address + space) ||
            (next != used_.begin() && std::prev(next)->first + std::prev(next)->second > address)) {
            fault(std::string(what) + " at offset " + std::to_string(address) +
                  " overlaps other space");
            return false;
        }
        used_[address] = space;
        return true;
    }

    void walk(std::uint32_t address, int parentLevel, const std::optional<std::string>& low,
              const std::optional<std::string>& high) {
        if (report_.faults.size() >= kMaxFaults) return;
        Page page;
        std::uint32_t space = 0;
        Status s = file_.readStoredPage(address, &page, &space);
        if (!s.ok()) {
            fault(s.driverText.empty() ? "Unreadable page at offset " + std::to_string(address)
                                       : s.driverText);
            return;
        }
        if (!claim(address, space, "Page")) return;
        if (parentLevel >= 0 && page.level + 1 != parentLevel) {
            fault("Page at offset " + std::to_string(address) + " has level " +
                  std::to_string(page.level) + " under a page of level " +
                  std::to_string(parentLevel));
            return;
        }
        for (const Entry& e : page.entries) {
            if ((low && e.key < *low) || (high && !(e.key < *high))) {
                fault("Page at offset " + std::to_string(address) +
                      " holds an entry outside its parent's range");
                break;
            }
        }
        if (page.level == 0) {
            for (Entry& e : page.entries) {
                if (!entries_.empty() && !(entries_.back().key < e.key)) {
                    fault("Entries out of order at page offset " + std::to_string(address));
                }
                entries_.push_back(std::move(e));
            }
            return;
        }
        for (std::size_t i = 0; i < page.children.size(); ++i) {
            const auto childLow =
                i == 0 ? low : std::optional<std::string>(page.entries[i - 1].key);
            const auto childHigh = i + 1 == page.children.size()
                                       ? high
                                       : std::optional<std::string>(page.entries[i].key);
            walk(page.children[i], page.level, childLow, childHigh);
        }
    }

    void checkSpace() {
        Status s = file_.loadFreeSpace();
        if (!s.ok()) {
            fault(s.driverText.empty() ? "Unreadable free-space map" : s.driverText);
            return;
        }
        for (const Extent& e : file_.freeMapPages())
            claim(e.offset, e.length, "Free-space map page");
        for (const Extent& e : file_.freeSpace().extents()) claim(e.offset, e.length, "Free space");
    }

    struct Table {
        std::string name;
        std::uint32_t number = 0;
        std::map<std::uint16_t, std::string> definitionParts;  // by part number
        std::optional<TableLayout> layout;
        std::optional<TableInfo> info;
        std::map<std::uint32_t, std::string> records;
        std::set<std::string> keyEntries;
        std::map<std::string, std::string> memoSegments;
    };

    void checkTables() {
        std::map<std::uint32_t, Table> tables;
        for (const Entry& e : entries_) {
            if (!e.key.empty() && static_cast<unsigned char>(e.key[0]) == entry_kind::kTableName) {
                if (e.data.size() != 4) {
                    fault("Damaged table name entry");
                    continue;
                }
                Table& t = tables[readBigEndian32(e.data)];
                t.name = e.key.substr(1);
                t.number = readBigEndian32(e.data);
            }
        }
        for (const Entry& e : entries_) {
            if (!e.key.empty() && static_cast<unsigned char>(e.key[0]) == entry_kind::kTableName) {
                continue;
            }
            if (e.key.size() < 5) {
                fault("Entry with a short key");
                continue;
            }
            auto it = tables.find(readBigEndian32(e.key));
            if (it == tables.end()) {
                fault("Entry of table number " + std::to_string(readBigEndian32(e.key)) +
                      ", which has no name");
                continue;
            }
            Table& t = it->second;
            const auto kind = static_cast<unsigned char>(e.key[4]);
            if (kind == entry_kind::kData) {
                if (e.key.size() != 9)
                    fault("Data entry of " + t.name + " with a malformed key");
                else
                    t.records[readBigEndian32(std::string_view(e.key).substr(5))] = e.data;
            } else if (kind == entry_kind::kDefinition) {
                if (e.key.size() != 7) {
                    fault("Definition part of " + t.name + " with a malformed key");
                } else {
                    // The part number is stored low byte first.
                    const auto part =
                        static_cast<std::uint16_t>(static_cast<unsigned char>(e.key[5]) |
                                                   (static_cast<unsigned char>(e.key[6]) << 8));
                    t.definitionParts[part] = e.data;
                }
            } else if (kind == entry_kind::kTableInfo) {
                t.info = TableInfo::decode(e.data);
                if (!t.info) fault("Table information of " + t.name + " is damaged");
            } else if (kind == entry_kind::kMemo) {
                t.memoSegments[e.key] = e.data;
            } else if (kind < entry_kind::kData) {
                t.keyEntries.insert(e.key + '\0' + e.data);
            } else {
                fault("Entry of unknown kind " + std::to_string(kind) + " in " + t.name);
            }
        }
        for (auto& [number, t] : tables) checkTable(t);
        report_.tables = tables.size();
    }

    void checkTable(Table& t) {
        // Opening reads parts 0, 1, 2, ... up to the first missing one;
        // parts past a gap would be read by nobody.
        std::string definition;
        std::uint16_t expectedPart = 0;
        for (const auto& [part, data] : t.definitionParts) {
            if (part != expectedPart) {
                fault("Definition parts of " + t.name + " are not numbered 0, 1, 2, ...: part " +
                      std::to_string(expectedPart) + " is missing");
                return;
            }
            definition += data;
            ++expectedPart;
        }
        std::string why;
        t.layout = decodeTableDefinition(
            std::span(reinterpret_cast<const std::uint8_t*>(definition.data()), definition.size()),
            &why);
        if (!t.layout) {
            fault("Definition of " + t.name + " is damaged: " + why);
            return;
        }
        if (!t.info) {
            fault("Table " + t.name + " has no table information");
        } else if (t.info->flags & TableInfo::kKeysNeedRebuild) {
            fault("Table information of " + t.name + " asks for its keys to be rebuilt");
        } else if (t.info->collatingVersion != TableInfo::kCollatingVersion) {
            fault("Table information of " + t.name + " names collating order " +
                  std::to_string(t.info->collatingVersion) + ", not " +
                  std::to_string(TableInfo::kCollatingVersion));
        } else if (t.info->recordCount != t.records.size()) {
            fault("Table " + t.name + " counts " + std::to_string(t.info->recordCount) +
                  " records but holds " + std::to_string(t.records.size()));
        }
        const TableLayout& layout = *t.layout;
        std::set<std::string> expected;
        for (const auto& [recno, image] : t.records) {
            ++report_.records;
            if (t.info && recno >= t.info->nextRecord) {
                fault("Record " + std::to_string(recno) + " of " + t.name +
                      " is numbered past the next record number");
            }
            if (image.size() != layout.recordLength) {
                fault("Record " + std::to_string(recno) + " of " + t.name +
                      " has the wrong length");
                continue;
            }
            Record record(layout);
            std::copy(image.begin(), image.end(), record.image().begin());
            for (std::size_t k = 0; k < layout.keys.size(); ++k) {
                if (auto entry =
                        keyEntryFor(t.number, static_cast<int>(k), layout, record, recno)) {
                    if (!expected.insert(entry->key + '\0' + entry->data).second) {
                        fault("Record " + std::to_string(recno) + " of " + t.name +
                              " duplicates a unique key");
                    }
                }
            }
        }
        for (const std::string& e : expected) {
            if (!t.keyEntries.count(e)) {
                fault("A record of " + t.name + " lacks its entry in key " + keyName(layout, e));
            }
        }
        for (const std::string& e : t.keyEntries) {
            if (!expected.count(e)) {
                fault("A key entry of " + t.name + " in key " + keyName(layout, e) +
                      " has no record");
            }
        }
        checkMemos(t);
    }

    static std::string keyName(const TableLayout& layout, const std::string& entry) {
        const auto k = static_cast<unsigned char>(entry[4]);
        return k < layout.keys.size() ? layout.keys[k].name : "number " + std::to_string(k);
    }

    void checkMemos(const Table& t) {
        std::map<std::pair<std::uint32_t, int>, std::vector<std::pair<int, std::size_t>>> memos;
        for (const auto& [key, data] : t.memoSegments) {
            if (key.size() != 12) {
                fault("Memo segment of " + t.name + " with a malformed key");
                continue;
            }
            const std::uint32_t recno = readBigEndian32(std::string_view(key).substr(5));
            const int memo = static_cast<unsigned char>(key[9]);
            const int segment =
                (static_cast<unsigned char>(key[10]) << 8) | static_cast<unsigned char>(key[11]);
            if (!t.records.count(recno)) {
                fault("Memo segment of " + t.name + " for missing record " + std::to_string(recno));
            } else if (static_cast<std::size_t>(memo) >= t.layout->memos.size()) {
                fault("Memo segment of " + t.name + " for an undeclared memo");
            } else {
                memos[{recno, memo}].push_back({segment, data.size()});
            }
        }
        for (const auto& [which, segments] : memos) {
            std::size_t total = 0;
            for (std::size_t i = 0; i < segments.size(); ++i) {
                total += segments[i].second;
                const bool last = i + 1 == segments.size();
                if (segments[i].first != static_cast<int>(i) || segments[i].second == 0 ||
                    (!last && segments[i].second != kMemoSegmentSize) ||
                    segments[i].second > kMemoSegmentSize) {
                    fault("Memo of record " + std::to_string(which.first) + " of " + t.name +
                          " has misshapen segments");
                    break;
                }
            }
            if (total > t.layout->memos[static_cast<std::size_t>(which.second)].size) {
                fault("Memo of record " + std::to_string(which.first) + " of " + t.name +
                      " exceeds its capacity");
            }
        }
    }

    RecordFile& file_;
    CheckReport& report_;
    std::map<std::uint32_t, std::uint32_t> used_;
    std::vector<Entry> entries_;
};

}  // namespace

CheckReport checkRecordFile(FileSystem& fs, const std::string& path) {
    CheckReport report;
    std::unique_ptr<RecordFile> file;
    Status s = RecordFile::open(fs, path, false, std::chrono::milliseconds(5000), &file);
    if (!s.ok()) {
        std::string text(errorCodeText(s.code));
        if (s.code == err::kDriverError) text = s.driverText;
        report.faults.push_back(
            "Cannot open " + path + ": " + text + " (" +
            std::to_string(s.code == err::kDriverError ? s.driverCode : s.code) + ")");
        return report;
    }
    // Hold a read for the whole check so that no change lands half-way.
    s = file->beginRead(std::chrono::milliseconds(5000));
    if (!s.ok()) {
        report.faults.push_back("Cannot read " + path + ": the file stays locked");
        return report;
    }
    Checker(*file, report).run();
    file->endRead();
    return report;
}

}  // namespace chronoly
