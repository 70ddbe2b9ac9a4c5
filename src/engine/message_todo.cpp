#include "engine/message_todo.h"

#include "store/layout/tables.h"

namespace chronoly {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string_view wholeCharacters(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && isContinuationByte(text[end])) --end;
    return text.substr(0, end);
}

}  // namespace

Record messageToDoItem(std::string_view message) {
    Record item(todoTable());
    const std::size_t width = todoTable().fields[tdo::Todo].size;
    item.setText(tdo::Todo, wholeCharacters(message, width));
    item.setNumber(tdo::Priority, kMessageToDoPriority);
    item.setFlag(tdo::Done, false);
    return item;
}

Task<bool> addMessageToToDo(RecordStore& store, std::string message) {
    Table& todo = store.todo();
    const OpenOutcome outcome = co_await store.useTable(todo);
    if (!outcome.opened) {
        // A halt text from the open is passed to the store as a halt request before giving up.
        if (outcome.haltText) store.requestHalt(*outcome.haltText);
        co_return false;
    }
    Record item = messageToDoItem(message);
    const bool added = todo.add(item);
    store.releaseTable(todo);
    co_return added;
}

}  // namespace chronoly
