/*
 * Holds the database layout as data: the statements that create the tables, and the columns to be
 * added to tables that already exist. Nothing here runs any SQL. The tables have to be created
 * before the columns are added, since a column can only be added to a table that exists.
 */
#include "core/store/DBSchema.h"

namespace DBSchema {

// Because of "if not exists", a statement leaves an existing table exactly as it is. A column
// written into one of these texts therefore reaches new databases only; for existing ones it must
// also be listed as an added column.
const std::vector<std::string>& createStatements() {
    // The list is built on the first call and then shared, so the returned reference stays valid
    // between calls. SQLite does not enforce the declared sizes: a smallint column holds 64-bit
    // ids and varchar(100) takes longer texts. The composite keys allow one row per chapter of a
    // book in part_download_table, and one per page of a chapter in page_download_table.
    static const std::vector<std::string> statements = {
        "CREATE TABLE if not exists book_info (book_id smallint PRIMARY KEY DEFAULT NULL, "
        "book_name varchar(100), grade_score float, author varchar(100), part_max smallint DEFAULT NULL, "
        "book_states smallint DEFAULT NULL, coverurl varchar, update_time text)",
        "CREATE TABLE if not exists read_history (id integer DEFAULT NULL PRIMARY KEY AUTOINCREMENT, "
        "book_id smallint, part_id smallint, part_number smallint, create_time varchar DEFAULT NULL, "
        "page_number smallint DEFAULT 1, part_size real, total_page smallint, update_time text)",
        "CREATE TABLE if not exists bigbook_source_info (book_id integer PRIMARY KEY, bigbook_id integer, "
        "source_name text, updatemsg text, updatetime text, progresstype smallint, totalpart smallint, "
        "indexnum integer)",
        "CREATE TABLE if not exists bigbook_readpart (bigbook_id integer PRIMARY KEY, book_id integer, "
        "part_id integer, part_number integer DEFAULT (0), total_size float DEFAULT (0), "
        "total_page integer DEFAULT (0), part_name text)",
        "CREATE TABLE if not exists search_history (id integer NOT NULL DEFAULT NULL PRIMARY KEY AUTOINCREMENT, "
        "keyword varchar, key_type smallint, create_time varchar)",
        "CREATE TABLE if not exists book_download_table (book_id integer PRIMARY KEY NOT NULL, "
        "create_timestamp text DEFAULT (0), update_time text)",
        "CREATE TABLE if not exists part_download_table (book_id integer NOT NULL, part_id integer NOT NULL, "
        "part_number integer DEFAULT (0), total_size float DEFAULT (0), create_timestamp text DEFAULT (0), "
        "total_page integer DEFAULT (0), status integer NOT NULL DEFAULT (0), "
        "finish_page integer NOT NULL DEFAULT (0), fail_page integer NOT NULL DEFAULT (0), "
        "PRIMARY KEY (book_id, part_id))",
        "CREATE TABLE if not exists page_download_table (book_id integer NOT NULL, part_id integer NOT NULL, "
        "page_id text NOT NULL DEFAULT (null), url text, status integer DEFAULT (0), page_number integer, "
        "PRIMARY KEY (book_id, part_id, page_id))",
        "CREATE TABLE if not exists bigbook_info (bigbook_id integer PRIMARY KEY, bigbook_author varchar(100), "
        "bigbook_name varchar(100), coverurl varchar, bigbook_brief text, key_name text, subject_name text, "
        "discusscount integer, gradescore float, iscollected boolean, updatetime text, read_bookid integer, "
        "updatecount integer, communitysectionid integer)",
    };
    return statements;
}

// An entry may name a column the table already has: communitysectionid is also in the create
// statement of bigbook_info. SQLite refuses to add a column twice, so presence has to be checked
// before adding. The entries carry no default value, so code reading these columns must expect
// NULL in rows written before the column came.
const std::vector<AddedColumn>& addedColumns() {
    static const std::vector<AddedColumn> columns = {
        {"part_download_table", "parturl", "text"},
        {"part_download_table", "partversion", "text"},
        {"part_download_table", "pages_unflushed", "integer"},
        {"page_download_table", "referer", "text"},
        {"page_download_table", "file_size", "integer"},
        {"page_download_table", "file_crc", "integer"},
        {"book_download_table", "download_state", "integer"},
        {"book_info", "parturl", "text"},
        {"book_info", "partversion", "text"},
        {"bigbook_info", "update_part_name", "text"},
        {"bigbook_info", "readpart_name", "text"},
        {"bigbook_info", "ishistory", "boolean"},
        {"bigbook_info", "communitysectionid", "integer"},
        {"bigbook_info", "extensionimage", "text"},
        {"bigbook_info", "bestdiscuss", "text"},
        {"bigbook_info", "updatedetail", "text"},
        {"bigbook_info", "ranking", "integer"},
        {"bigbook_info", "readernum", "integer"},
        {"bigbook_info", "progresstype", "integer"},
        {"bigbook_info", "adgroupid", "integer"},
        {"bigbook_info", "needpagediscuss", "integer"},
    };
    return columns;
}

// This column is in neither the create statement of part_download_table nor the list above, so
// applying those two alone leaves the table without it.
AddedColumn nameColumn() { return {"part_download_table", "name", "text"}; }

}  // namespace DBSchema
