// Filling one metadata record from a row of the wide join, and the
// extension lists (subtitles, recording descriptions) that go with it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

template <typename V>
V &At(void *record, size_t offset) {
    return *reinterpret_cast<V *>(static_cast<char *>(record) + offset);
}

// A heap copy of length bytes of text; false when memory runs out.
bool CopyText(const char *text, size_t length, char **out) {
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy)
        return false;
    memcpy(copy, text, length);
    copy[length] = '\0';
    *out = copy;
    return true;
}

void FillText(const DlnaDBRowView &stmt, const DlnaDBField &field, bool oneObject, DlnaDBText *out) {
    *out = DlnaDBText{nullptr, 0};
    const char *text = stmt.Text(field.column);
    if (!text)
        return;
    size_t length = strlen(text);
    if (field.paths == DLNA_DB_READ_ONE) {
        // Read only for one object, and only when it fits its buffer whole.
        if (length == 0 || length >= field.cap)
            return;
    } else if (oneObject && field.cap > 0) {
        length = DlnaDBUtf8CutLength(text, length, field.cap - 1u);
    }
    if (!CopyText(text, length, &out->pcBuf)) {
        DLNA_LLOGE("Malloc failure. %s is NULL", field.name);
        return;
    }
    out->ulLen = static_cast<uint32_t>(length);
}

void FillTextOfInt(const DlnaDBRowView &stmt, const DlnaDBField &field, DlnaDBText *out) {
    *out = DlnaDBText{nullptr, 0};
    if (stmt.IsNull(field.column))
        return;
    char digits[16];
    int length = snprintf(digits, sizeof digits, "%d", stmt.Int(field.column));
    if (!CopyText(digits, static_cast<size_t>(length), &out->pcBuf)) {
        DLNA_LLOGE("Malloc failure. %s is NULL", field.name);
        return;
    }
    out->ulLen = static_cast<uint32_t>(length);
}

int32_t TargetOf(const DlnaDBRowView &stmt) {
    int32_t reference = stmt.Int(2);
    return reference == -1 ? stmt.Int(0) : reference;
}

// 0, or 1 when the list could not be read (logged).
uint32_t FillList(const DlnaDBRowView &stmt, const DlnaDBField &field, void *record) {
    uint32_t target = static_cast<uint32_t>(TargetOf(stmt));
    if (field.type == DlnaDBFieldType::SubTitles) {
        auto *video = static_cast<DlnaVideoItemMetaData *>(record);
        if (DlnaGetSubTitle(target, &video->pstSubTitles, &video->ulSubTitleCount) != DLNA_RET_SUCCESS) {
            DLNA_LLOGE("DlnaGetSubTitle");
            return DLNA_RET_FAILURE;
        }
        return DLNA_RET_SUCCESS;
    }
    auto *pvr = static_cast<DlnaPVRItemMetaData *>(record);
    if (DlnaGetPVRDesList(target, &pvr->pstDescriptions, &pvr->ulDescriptionCount) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("DlnaGetPVRDesList fail");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// Heap DlnaString copy of a column (NULL column: empty).
bool CopyColumn(const DlnaDBStmt &stmt, int column, DlnaString *out) {
    *out = DlnaString{nullptr, 0};
    const char *text = stmt.IsNull(column) ? nullptr : stmt.Text(column);
    if (!text)
        return true;
    char *copy = nullptr;
    size_t length = strlen(text);
    if (!CopyText(text, length, &copy))
        return false;
    *out = DlnaString{reinterpret_cast<unsigned char *>(copy), static_cast<uint32_t>(length)};
    return true;
}

void FreeElement(DlnaDmsSubTitleInfo *e) {
    free(e->stPath.pucBuf);
    free(e->stLanguage.pucBuf);
}

void FreeElement(DlnaPVRDesInfo *e) {
    free(e->stProgramLanguageCode.pucBuf);
    free(e->stProgramTitle.pucBuf);
    free(e->stProgramDes.pucBuf);
}

bool FillElement(const DlnaDBStmt &stmt, DlnaDmsSubTitleInfo *out) {
    return CopyColumn(stmt, 0, &out->stLanguage) && CopyColumn(stmt, 1, &out->stPath);
}

bool FillElement(const DlnaDBStmt &stmt, DlnaPVRDesInfo *out) {
    return CopyColumn(stmt, 0, &out->stProgramLanguageCode) && CopyColumn(stmt, 1, &out->stProgramTitle) &&
           CopyColumn(stmt, 2, &out->stProgramDes);
}

// The extension rows of an object as a heap array of elements. The rows
// are read whole first, so the array is sized by what was read.
template <typename E>
uint32_t ReadExtensionList(const char *columns, uint32_t targetId, E **list, uint32_t *count) {
    *list = nullptr;
    *count = 0;
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT %s FROM %q WHERE ObjectId = %d ORDER BY Id", columns,
                             DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO), static_cast<int32_t>(targetId))) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    std::vector<E> rows;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        rows.push_back(E{});
        if (!FillElement(stmt, &rows.back())) {
            rc = SQLITE_NOMEM;
            break;
        }
    }
    E *array = nullptr;
    if (rc == SQLITE_DONE && !rows.empty())
        array = static_cast<E *>(calloc(rows.size(), sizeof(E)));
    if (rc == SQLITE_DONE && rows.empty())
        DLNA_LLOGI("Object with id %d did not have SubTitle in the %s Table Returned !!",
                   static_cast<int32_t>(targetId), DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO));
    if (!array) {
        if (rc == SQLITE_NOMEM || (rc == SQLITE_DONE && !rows.empty()))
            DLNA_LLOGE("Malloc DlnaDmsSubTitleInfo failed in %s", __func__);
        for (E &element : rows)
            FreeElement(&element);
        return rc == SQLITE_DONE && rows.empty() ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
    }
    memcpy(array, rows.data(), rows.size() * sizeof(E));
    *list = array;
    *count = static_cast<uint32_t>(rows.size());
    return DLNA_RET_SUCCESS;
}

}  // namespace

uint32_t DlnaDBFillRecordFromRow(const DlnaDBRowView &stmt, const DlnaDBKindLayout &layout, bool oneObject,
                                 DlnaDBResult *entry) {
    entry->bKeepRecords = 0;
    if (!entry->ppvRecords) {
        entry->ppvRecords = static_cast<void **>(calloc(1, sizeof(void *)));
        if (!entry->ppvRecords) {
            DLNA_LLOGE("Failed to Allocate Memory while  Preparing Result For Query");
            return DLNA_RET_OUT_OF_MEMORY;
        }
    }
    entry->ulRecordCount = 1;
    void *record = calloc(1, layout.recordSize);
    if (!record) {
        DLNA_LLOGE("Failed to Allocate Memory while  Preparing Result For Query");
        return DLNA_RET_OUT_OF_MEMORY;
    }
    entry->ppvRecords[0] = record;
    entry->ulKind = layout.kind;
    const uint8_t path = oneObject ? DLNA_DB_READ_ONE : DLNA_DB_READ_PAGE;
    uint32_t ret = DLNA_RET_SUCCESS;
    for (size_t i = 0; i < layout.fieldCount; ++i) {
        const DlnaDBField &field = layout.fields[i];
        if (!(field.paths & path))
            continue;
        switch (field.type) {
        case DlnaDBFieldType::Int32:
        case DlnaDBFieldType::IntOfText: At<int32_t>(record, field.offset) = stmt.Int(field.column); break;
        case DlnaDBFieldType::UInt32:
            At<uint32_t>(record, field.offset) = static_cast<uint32_t>(stmt.Int64(field.column));
            break;
        case DlnaDBFieldType::Int64: At<int64_t>(record, field.offset) = stmt.Int64(field.column); break;
        case DlnaDBFieldType::Text: FillText(stmt, field, oneObject, &At<DlnaDBText>(record, field.offset)); break;
        case DlnaDBFieldType::TextOfInt: FillTextOfInt(stmt, field, &At<DlnaDBText>(record, field.offset)); break;
        case DlnaDBFieldType::SubTitles:
        case DlnaDBFieldType::Descriptions:
            // The page keeps a record whose list could not be read.
            if (FillList(stmt, field, record) != DLNA_RET_SUCCESS && oneObject)
                ret = DLNA_RET_FAILURE;
            break;
        }
    }
    return ret;
}

uint32_t DlnaGetSubTitle(uint32_t targetId, DlnaDmsSubTitleInfo **list, uint32_t *count) {
    return ReadExtensionList("ExtendValue1, ExtendValue2", targetId, list, count);
}

uint32_t DlnaGetPVRDesList(uint32_t targetId, DlnaPVRDesInfo **list, uint32_t *count) {
    return ReadExtensionList("ExtendValue1, ExtendValue2, ExtendValue3", targetId, list, count);
}

void DlnaDBFreeSubTitles(DlnaDmsSubTitleInfo *list, uint32_t count) {
    for (uint32_t i = 0; list && i < count; ++i)
        FreeElement(&list[i]);
    free(list);
}

void DlnaDBFreeDescriptions(DlnaPVRDesInfo *list, uint32_t count) {
    for (uint32_t i = 0; list && i < count; ++i)
        FreeElement(&list[i]);
    free(list);
}

uint32_t DlnaDBSetChildCount(int32_t objectId, const DlnaDBKindLayout &layout, DlnaDBResult *entry) {
    uint32_t count = 0;
    if (DlnaDBGetDirectChildCount(objectId, &count) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("No Object is Present with the object id-:%d", objectId);
        return DLNA_RET_FAILURE;
    }
    for (size_t i = 0; i < layout.fieldCount; ++i)
        if (layout.fields[i].name && strcmp(layout.fields[i].name, "ChildCount") == 0)
            memcpy(static_cast<char *>(DlnaDBRecordOf(entry)) + layout.fields[i].offset, &count, sizeof count);
    return DLNA_RET_SUCCESS;
}
