// Statement texts built from descriptors, example rows and conditions, with
// every value bound.

#include "controller/cachedb/table.h"
#include "core/log.h"

namespace {

bool HasColumn(const DlnaTableConfig &table, const std::string &name) {
    for (const DlnaColumnConfig &column : table.columns)
        if (column.pcName && name == column.pcName) return true;
    return false;
}

// "?" joined by ",".
void AppendMarks(std::string *text, size_t count) {
    for (size_t i = 0; i < count; ++i) *text += i ? ",?" : "?";
}

// One filter as a bracketed condition; false for a bad filter.
bool AppendFilter(const DlnaTableConfig &table, const DlnaQueryFilter &filter, DlnaSqlStatement *out) {
    static const char *const kCompare[] = {nullptr, " > ", " < ", " >= ", " <= "};
    std::string &text = out->text;
    if (filter.ulOperator == DLNA_QUERY_RAW) {
        text += "(" + filter.sRaw + ")";
    } else {
        if (!HasColumn(table, filter.column)) {
            DLNA_LLOGE("no column %s in %s", filter.column.c_str(), table.pcName);
            return false;
        }
        text += "(" + filter.column;
        switch (filter.ulOperator) {
        case DLNA_QUERY_IN:
            text += " IN (";
            AppendMarks(&text, filter.values.size());
            text += ")";
            break;
        case DLNA_QUERY_GREATER:
        case DLNA_QUERY_LESS:
        case DLNA_QUERY_GREATER_EQUAL:
        case DLNA_QUERY_LESS_EQUAL:
            if (filter.values.size() != 1) return false;
            text += kCompare[filter.ulOperator];
            text += "?";
            break;
        case DLNA_QUERY_BETWEEN:
            if (filter.values.size() != 2) return false;
            text += " BETWEEN ? AND ?";
            break;
        case DLNA_QUERY_LIKE:
            if (filter.values.size() != 1) return false;
            text += " LIKE ?";
            break;
        default:
            DLNA_LLOGE("unknown operator %u", filter.ulOperator);
            return false;
        }
        text += ")";
    }
    out->values.insert(out->values.end(), filter.values.begin(), filter.values.end());
    return true;
}

}  // namespace

int32_t DlnaBuildSqlByData(const DlnaTableRow *example, const DlnaTableConfig &table,
                           const DlnaQueryCondition *condition, const char *head, DlnaSqlStatement *out) {
    out->text.clear();
    out->values.clear();
    const char *from = table.bIsView && table.pcFromText ? table.pcFromText : table.pcName;
    out->text = head;
    const size_t mark = out->text.find("%s");
    if (mark != std::string::npos) out->text.replace(mark, 2, from);

    bool first = true;
    auto joiner = [&]() {
        out->text += first ? " WHERE " : " AND ";
        first = false;
    };
    if (example) {
        for (size_t i = 0; i < table.columns.size() && i < example->cells.size(); ++i) {
            const DlnaColumnConfig &column = table.columns[i];
            const DlnaCell &cell = example->cells[i];
            if (column.bIsText ? cell.sText.empty() : cell.lValue == 0) continue;
            joiner();
            out->text += column.pcName;
            out->text += " = ?";
            out->values.push_back(column.bIsText ? DlnaBoundValue::Text(cell.sText) : DlnaBoundValue::Int(cell.lValue));
        }
    }
    if (!condition) return 0;
    for (const DlnaQueryFilter &filter : condition->filters) {
        joiner();
        if (!AppendFilter(table, filter, out)) return 1;
    }
    for (size_t i = 0; i < condition->sorts.size(); ++i) {
        const DlnaQuerySort &sort = condition->sorts[i];
        if (!HasColumn(table, sort.column)) {
            DLNA_LLOGE("no sort column %s in %s", sort.column.c_str(), table.pcName);
            return 1;
        }
        out->text += i ? ", " : " ORDER BY ";
        out->text += sort.column;
        if (!sort.bAscending) out->text += " DESC";
    }
    if (condition->ulLimit != 0) {
        out->text += " LIMIT ? OFFSET ?";
        out->values.push_back(DlnaBoundValue::Int(condition->ulLimit));
        out->values.push_back(DlnaBoundValue::Int(condition->ulOffset));
    }
    return 0;
}
