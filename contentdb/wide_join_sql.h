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
