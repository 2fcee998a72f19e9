/*
 * Routes "id" to `bookId`, which becomes empty without a text value.
 */
#include "core/net/SearchBookItem.h"

#include "core/util/ValuePath.h"

void SearchBookItem::setValueForUndefinedKey(const Value& value, const std::string& key) {
    if (key == "id") bookId = textOfValue(value).value_or(std::string());
}
