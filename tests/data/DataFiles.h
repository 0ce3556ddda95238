// Data directories for the table tests: the six tables made from the schemas, records put
// in straight through the engine (not through the record buffers under test), and a
// progress box that remembers what it was told.
#pragma once

#include "data/Progress.h"
#include "data/Schema.h"
#include "data/xbase/Code4.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plr::test {

// The six tables, empty, with their group and index files.
inline void CreateDataFiles(const std::filesystem::path& dir) {
    xbase::Code4 code4(dir);
    for (const TableSchema& schema : AllTables()) {
        xbase::Data4* data = code4.create(schema.name, schema.fields);
        if (!schema.tags.empty())
            data->createIndex(schema.group, schema.tags);
    }
    code4.closeAll();
}

// Field name and value; numeric fields take their value as decimal text.
using FieldValues = std::vector<std::pair<std::string, std::string>>;

struct TestRecord {
    FieldValues values;
    bool deleted = false;
};

// Appends the records to the table with its tags open, so that the tags follow.
inline void AppendRecords(const std::filesystem::path& dir, std::string_view table,
                          const std::vector<TestRecord>& records) {
    xbase::Code4 code4(dir);
    xbase::Data4* data = code4.open(table);
    if (!data)
        throw std::runtime_error("cannot open " + std::string(table) + ": " + code4.errorText());
    for (const TestRecord& record : records) {
        data->appendBlank();
        for (const auto& [name, value] : record.values) {
            xbase::Field4* field = data->field(name);
            if (!field)
                throw std::runtime_error(std::string(table) + " has no field " + name);
            if (field->type() == 'N')
                field->assignDouble(std::stod(value));
            else
                field->assign(value);
        }
        if (record.deleted)
            data->markDeleted();
    }
    code4.closeAll();
}

class ProgressRecorder final : public Progress {
  public:
    void ShowProgress(bool visible, std::string_view text) override {
        steps.push_back((visible ? "show " : "hide ") + std::string(text));
    }
    void SetProgress(int percent) override { steps.push_back(std::to_string(percent)); }

    std::vector<std::string> steps;
};

} // namespace plr::test
