#include "discovery/classify/ClassifyPlist.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredFile.h"

using platform::Value;

namespace {

// A readable file: a dictionary whose "row2" is a dictionary of lists.
bool isSound(const Value& contents) {
    if (!contents.is_object()) return false;
    auto row2 = contents.find(ClassifyPlist::kRow2);
    if (row2 == contents.end() || !row2->is_object()) return false;
    for (const auto& [name, items] : row2->items()) {
        if (!items.is_array()) return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& ClassifyPlist::rowNames() {
    static const std::vector<std::string> names = {"题材", "国家", "进度", "长度", "更新时间"};
    return names;
}

Value ClassifyPlist::resourceContents() {
    // The first 题材 list stands until the first subject list arrives.
    return Value{{kRow2,
                  {{"题材", Value::array({"全部"})},
                   {"国家", Value::array({"全部", "日本", "大陆", "港台", "欧美", "韩国"})},
                   {"进度", Value::array({"全部", "连载", "完结"})},
                   {"长度", Value::array({"全部", "短篇", "中篇", "长篇"})},
                   {"更新时间", Value::array({"全部", "三天内", "一周内", "一月内"})}}},
                 {kSelectedIndex, Value::object()}};
}

std::filesystem::path ClassifyPlist::path() {
    const std::filesystem::path file = platform::HomeFolder::documents() / kFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    auto resource = platform::Bundle::pathForResource("Classify", "plist");
    auto contents = resource ? platform::PropertyList::readFile(*resource) : std::nullopt;
    // A copy not written (no room) leaves no file: read() then answers the shipped list, and
    // every write tries again.
    (void)platform::PropertyList::writeFile(file, contents && isSound(*contents) ? *contents : resourceContents());
    return file;
}

Value ClassifyPlist::read() {
    const std::filesystem::path file = path();
    const Value contents = platform::StoredFile::readDictionary(file);
    if (isSound(contents)) return contents;
    // A file that reads but holds no filter list is kept aside, as one that doesn't read already
    // is, and the shipped copy takes its place.
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        platform::StoredFile::passOver(file, "it holds no filter list; the shipped copy replaces it");
    const Value fresh = platform::StoredFile::readDictionary(path());
    return isSound(fresh) ? fresh : resourceContents();
}

bool ClassifyPlist::write(const Value& contents) { return platform::PropertyList::writeFile(path(), contents, true); }

std::vector<std::string> ClassifyPlist::getItemsWithSelectedName(const std::string& name) {
    std::vector<std::string> items;
    if (name.empty()) return items;
    const Value contents = read();
    const Value& row2 = contents[kRow2];
    auto row = row2.find(name);
    if (row == row2.end()) return items;
    for (const auto& item : *row) {
        if (item.is_string()) items.push_back(item.get<std::string>());
    }
    return items;
}

bool ClassifyPlist::setClassifySubjectsItems(const std::vector<std::string>& names) {
    Value contents = read();
    contents[kRow2][rowNames()[0]] = Value(names);
    return write(contents);
}

Value ClassifyPlist::selectedIndexDic() {
    const Value contents = read();
    auto selected = contents.find(kSelectedIndex);
    return selected != contents.end() && selected->is_object() ? *selected : Value::object();
}

bool ClassifyPlist::setSelectedIndexDic(const Value& selected) {
    Value contents = read();
    contents[kSelectedIndex] = selected.is_object() ? selected : Value::object();
    return write(contents);
}
