// Freeing result entries, and the fields every record shares.
#include "contentdb/results.h"

#include <cstdlib>
#include <cstring>

#include "contentdb/record_layout.h"
#include "core/log.h"

namespace {

// V must be the type that really sits at offset, and the offset must come from the layout of the
// record's own kind, since nothing here checks either.
template <typename V>
V &At(void *record, size_t offset) {
    return *reinterpret_cast<V *>(static_cast<char *>(record) + offset);
}

// A field without a table or a name matches nothing, which also keeps null pointers away from
// strcmp.
bool Named(const DlnaDBField &field, const char *table, const char *name) {
    return field.table && field.name && strcmp(field.table, table) == 0 && strcmp(field.name, name) == 0;
}

bool IsBaseText(const DlnaDBField &field, const char *name) {
    return Named(field, "DLNAObjectBasePropertiesTable", name);
}

bool IsTitleOrClass(const DlnaDBField &field) {
    return IsBaseText(field, "Title") || IsBaseText(field, "Class");
}

bool IsConnectedPort(const DlnaDBField &field) {
    return Named(field, "DLNAContainerALLTable", "ConnectedPort");
}

// Clearing the pointer and length makes a second free of the same text harmless, so
// DlnaDBFreeResult can follow DLNAFreeResultTitle on one entry.
void FreeText(DlnaDBText *text) {
    free(text->pcBuf);
    *text = DlnaDBText{nullptr, 0};
}

// Numbers own no memory and end in default. The two list types ignore field.offset and cast the
// whole record, so they belong only in the video and the PVR layout.
void FreeField(void *record, const DlnaDBField &field) {
    switch (field.type) {
    case DlnaDBFieldType::Text:
    case DlnaDBFieldType::TextOfInt: FreeText(&At<DlnaDBText>(record, field.offset)); break;
    case DlnaDBFieldType::SubTitles: {
        auto *video = static_cast<DlnaVideoItemMetaData *>(record);
        DlnaDBFreeSubTitles(video->pstSubTitles, video->ulSubTitleCount);
        video->pstSubTitles = nullptr;
        video->ulSubTitleCount = 0;
        break;
    }
    case DlnaDBFieldType::Descriptions: {
        auto *pvr = static_cast<DlnaPVRItemMetaData *>(record);
        DlnaDBFreeDescriptions(pvr->pstDescriptions, pvr->ulDescriptionCount);
        pvr->pstDescriptions = nullptr;
        pvr->ulDescriptionCount = 0;
        break;
    }
    default: break;
    }
}

// Frees the fields of a record that pick accepts.
template <typename Pick>
void FreeFields(uint32_t kind, void *record, Pick pick) {
    const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(kind);
    if (!layout || !record)
        return;
    for (size_t i = 0; i < layout->fieldCount; ++i)
        if (pick(layout->fields[i]))
            FreeField(record, layout->fields[i]);
}

// An id list yields null because its slot 0 is an ObjectId, which must not be followed as a
// pointer.
void *FirstRecord(DlnaDBResult *entry) {
    return entry && !entry->bKeepRecords ? DlnaDBRecordOf(entry) : nullptr;
}

}  // namespace

void DLNAFreeResultTitle(DlnaDBResult *entry) {
    FreeFields(entry ? entry->ulKind : 0, FirstRecord(entry),
               [](const DlnaDBField &f) { return IsBaseText(f, "Title"); });
}

void DLNAFreeResultClass(DlnaDBResult *entry) {
    FreeFields(entry ? entry->ulKind : 0, FirstRecord(entry),
               [](const DlnaDBField &f) { return IsBaseText(f, "Class"); });
}

// Takes what the title, class and port functions leave, so the four together empty a simple
// container's record while the record itself stays allocated.
void DLNAFreeObjectMetadata(DlnaDBResult *entry) {
    FreeFields(entry ? entry->ulKind : 0, FirstRecord(entry),
               [](const DlnaDBField &f) { return !IsTitleOrClass(f) && !IsConnectedPort(f); });
}

void DLNAFreeResultConnectedPort(DlnaDBResult *entry) {
    if (entry && entry->ulKind == DLNA_DB_OBJ_SIMPLE_CONTAINER)
        FreeFields(entry->ulKind, FirstRecord(entry), IsConnectedPort);
}

void DlnaDBFreeResult(DlnaDBResult *entry) {
    if (!entry) {
        DLNA_LLOGW("Param is NULL");
        return;
    }
    if (!entry->ppvRecords || entry->ulRecordCount == 0) {
        DLNA_LLOGI("Param Elements is NULL or Nothing to free");
        free(entry->ppvRecords);  // an id list that kept no id
        entry->ppvRecords = nullptr;
        return;
    }
    if (!entry->bKeepRecords) {
        // Slots must be filled from the front: with 5 slots and 2 records the loop ends at i = 2.
        // The texts go before the record, because they are reached through it.
        for (uint32_t i = 0; i < entry->ulRecordCount && entry->ppvRecords[i]; ++i) {
            FreeFields(entry->ulKind, entry->ppvRecords[i], [](const DlnaDBField &) { return true; });
            free(entry->ppvRecords[i]);
        }
    }
    free(entry->ppvRecords);
    entry->ppvRecords = nullptr;
    entry->ulRecordCount = 0;
}

// pstTitle and pstClass point into the record, not at copies, so they end with it. When the result
// is false, out is left untouched.
bool DlnaDBGetCommonFields(const DlnaDBResult *entry, DlnaDBCommonFields *out) {
    if (!entry || entry->bKeepRecords)
        return false;
    void *record = DlnaDBRecordOf(entry);
    const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(entry->ulKind);
    if (!record || !layout)
        return false;
    *out = DlnaDBCommonFields{};
    // Fields are picked by column number, which must mean the same in each layout. Columns 3 and 4
    // pass the range test but have no place in out; a column the layout lacks leaves zero or null
    // there.
    for (size_t i = 0; i < layout->fieldCount; ++i) {
        const DlnaDBField &field = layout->fields[i];
        if (field.column < 0 || field.column > 9)
            continue;
        switch (field.column) {
        case 0: out->iObjectId = At<int32_t>(record, field.offset); break;
        case 1: out->iParentId = At<int32_t>(record, field.offset); break;
        case 2: out->iReferenceID = At<int32_t>(record, field.offset); break;
        case 5: out->pstTitle = &At<DlnaDBText>(record, field.offset); break;
        case 6: out->pstClass = &At<DlnaDBText>(record, field.offset); break;
        case 7: out->iRestricted = At<int32_t>(record, field.offset); break;
        case 8: out->iUploadInprogress = At<int32_t>(record, field.offset); break;
        case 9: out->iIsShared = At<int32_t>(record, field.offset); break;
        default: break;
        }
    }
    return true;
}

// The entry itself must come from the malloc family; an element of a DlnaDBResultArray lives in a
// vector and must not be passed here.
void DlnaDBResultDeleter::operator()(DlnaDBResult *entry) const {
    if (entry) {
        DlnaDBFreeResult(entry);
        free(entry);
    }
}

void DlnaDBResultArray::Reset(size_t size) {
    // Freeing comes before assign, which overwrites the only pointers to the slot arrays. Pointers
    // taken from data() earlier must be fetched again afterwards.
    for (DlnaDBResult &entry : entries_)
        if (entry.ppvRecords)
            DlnaDBFreeResult(&entry);
    entries_.assign(size, DlnaDBResult{});
}
