/*
 * Fills `content` from the undeclared "description" key, or empties it when the value yields no
 * text.
 */
#include "core/net/BookListModel.h"

#include "core/util/ValuePath.h"

void BookListModel::setValueForUndefinedKey(const Value& value, const std::string& key) {
    if (key == "description") content = textOfValue(value).value_or(std::string());
}
