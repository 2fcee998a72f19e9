#pragma once
// The tables of "Main.sqlite" and the columns later versions added.
#include <string>
#include <vector>

namespace DBSchema {

// The nine "CREATE TABLE if not exists" statements.
const std::vector<std::string>& createStatements();

struct AddedColumn {
    const char* table;
    const char* column;
    const char* type;
};
// The columns added at every start when missing, in order.
const std::vector<AddedColumn>& addedColumns();
// The column added once, guarded by the settings-store flag.
AddedColumn nameColumn();

}  // namespace DBSchema
