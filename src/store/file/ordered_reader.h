#pragma once
// Entries of a record file's committed state in key order, read straight
// from the file: one decoded page per level of the tree is held and nothing
// is cached, so that reading a file of any size takes the same little
// memory. For checks, which look at every page once and must not fill the
// entry tree's page cache with the whole file.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/file/page_format.h"
#include "store/file/record_file.h"

namespace chronoly {

class OrderedReader {
public:
    // REQUIRES: `file` is read (beginRead) for as long as the reader is used.
    explicit OrderedReader(RecordFile& file) : file_(file) {}

    // Positions at the first entry whose key is not below `key`. False when
    // a page on the way cannot be read or does not fit under its parent, and
    // when reading on from here reads more pages than the file can hold (a
    // damaged tree that names one page as the child of many).
    bool seek(std::string_view key);
    // The entry positioned at; null past the last.
    const Entry* current() const {
        return path_.empty() ? nullptr : &path_.back().page.entries[path_.back().index];
    }
    // Moves to the following entry. False as seek().
    bool next();

private:
    struct Level {
        Page page;
        std::size_t index = 0;  // the entry of a leaf, the child of an index page
    };

    // Reads the page at `address` below the path; with `key`, positioned at
    // it, else at the page's start.
    bool push(std::uint32_t address, const std::string_view* key);
    // Moves from an exhausted page to the next entry there is.
    bool settle();

    RecordFile& file_;
    std::vector<Level> path_;
    std::uint64_t pagesLeft_ = 0;
};

}  // namespace chronoly
