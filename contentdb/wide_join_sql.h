// Pieces of the statements of the metadata reads (read_page.cpp,
// read_object.cpp), as literals to be joined into statement texts.
#pragma once

// The id whose rows describe an object: its target for a reference.
#define DLNA_DB_TARGET_OF(alias) \
    "(CASE WHEN " alias ".ReferenceID = -1 THEN " alias ".ObjectId ELSE " alias ".ReferenceID END)"

// The 4 columns of DLNAObjectTable B and the 6 of the describing base row C.
#define DLNA_DB_OBJECT_COLUMNS                                                                        \
    "B.ObjectId, B.ParentId, B.ReferenceID, B.TargetTableType, C.ObjectId AS BaseObjectId, C.Title, " \
    "C.Class, C.Restricted, C.UploadInprogress, C.IsShared"
#define DLNA_DB_DESCRIBING_BASE_ROW " DLNAObjectBasePropertiesTable C ON C.ObjectId = " DLNA_DB_TARGET_OF("B")

// An object's own rows beside its base row: the columns 0-20 of the wide
// join (object, base, items and container rows), then its 28 (the video
// row's TargetTableType), which decide its kind.
#define DLNA_DB_HEAD_COLUMNS DLNA_DB_OBJECT_COLUMNS ", I.*, K.*, V.TargetTableType"
#define DLNA_DB_HEAD_JOINS                                                                                \
    " LEFT JOIN DLNAItemsALLTable I ON I.ObjectId = B.ObjectId LEFT JOIN DLNAContainerALLTable K ON "    \
    "K.ObjectId = " DLNA_DB_TARGET_OF("B") " LEFT JOIN DLNAVideoItemTable V ON V.ObjectId = " DLNA_DB_TARGET_OF("B")
