// Photos, music and video into the content database: the records the
// application pushes (checked first) and the files the scanner finds go
// through the same file adders: the file's folder chain below File_System,
// then the item under its folder, all in one savepoint.
#pragma once

#include <cstdint>
#include <string>

#include "contentdb/add_context.h"
#include "dlna_dms.h"

// What a folder-chain adder answers for a path with no component left:
// the caller's own container is the last one.
constexpr uint32_t DLNA_DMS_FOLDER_CHAIN_END = 0x0FFFFFFF;

// 1 valid, 0 invalid: a NULL record is invalid, a NULL pucBuf is valid only
// with length 0, otherwise the length must equal strlen and be at most max.
uint32_t DlnaValidateDlnaString(const DlnaString *text, uint32_t max);

// 0 valid, 1 invalid (lengths, required fields, the MIME type a protocolInfo
// of the active MIME table, dates).
uint32_t DlnaDmsValidatePhotoMediaInfo(const DlnaDmsPhotoMediaInfo *rec);
uint32_t DlnaDmsValidateMusicMediaInfo(const DlnaDmsMusicMediaInfo *rec);
uint32_t DlnaDmsValidateVideoMediaInfo(const DlnaDmsVideoMediaInfo *rec);

// File adders: 0 with *outObjectId; 2001 when a scan finds the file stored
// already; 1 or another error code on failure (nothing written then).
// context NULL: an add of the application (no scan parameters).
uint32_t DlnaDmsAddPhotoToFileSystem(const DlnaDmsPhotoMediaInfo *rec, uint32_t *outObjectId,
                                     const DlnaDBAddContext *context = nullptr);
uint32_t DlnaDmsAddMusicToFileSystem(const DlnaDmsMusicMediaInfo *rec, uint32_t *outObjectId,
                                     const DlnaDBAddContext *context = nullptr);
uint32_t DlnaDmsAddVideoToFileSystem(const DlnaDmsVideoMediaInfo *rec, uint32_t *outObjectId,
                                     const DlnaDBAddContext *context = nullptr);

// The port name the application gives a file's folders (slot 18): 0 with
// *port ("" when no slot is registered), 1 when the slot fails.
uint32_t DlnaDmsConnectedPortOf(const std::string &uri, std::string *port);
// The file adders for a caller that asked for the port name already (the
// scanner, before it opens a write batch, so that the application is never
// called while the batch holds gMetaDataMutex).
uint32_t DlnaDmsAddPhotoWithPort(const DlnaDmsPhotoMediaInfo *rec, const std::string &port, uint32_t *outObjectId,
                                 const DlnaDBAddContext *context);
uint32_t DlnaDmsAddMusicWithPort(const DlnaDmsMusicMediaInfo *rec, const std::string &port, uint32_t *outObjectId,
                                 const DlnaDBAddContext *context);
uint32_t DlnaDmsAddVideoWithPort(const DlnaDmsVideoMediaInfo *rec, const std::string &port, uint32_t *outObjectId,
                                 const DlnaDBAddContext *context);

// Folder chains: one storage folder per component of the text from
// position (which begins with "/") up to end (the "/" before the file name
// or the end of a directory path), below parentId, reusing folders that
// exist. 0 with *outFolderId the deepest; DLNA_DMS_FOLDER_CHAIN_END when
// there is no component; 1 on failure.
uint32_t DlnaDmsAddPhotoFoldersToDB(const char *position, const char *end, uint32_t parentId,
                                    const DlnaDBAddContext *context, uint32_t *outFolderId);
uint32_t DlnaDmsAddMusicFodersToDB(const char *position, const char *end, uint32_t parentId,
                                   const DlnaDBAddContext *context, uint32_t *outFolderId);
uint32_t DlnaDmsAddVideoFodersToDB(const char *position, const char *end, uint32_t parentId,
                                   const DlnaDBAddContext *context, uint32_t *outFolderId);

// Item adders: 0 with *outObjectId; 1001 for an extension the MIME table
// lacks; the writer's 2001 or 1.
uint32_t DlnaDmsAddPhotoItemToDB(const char *fileName, uint32_t folderId, const DlnaDmsPhotoMediaInfo *rec,
                                 const DlnaDBAddContext *context, uint32_t *outObjectId);
uint32_t DlnaDmsAddMusicItemToDB(const char *fileName, uint32_t folderId, const DlnaDmsMusicMediaInfo *rec,
                                 const DlnaDBAddContext *context, uint32_t *outObjectId);
uint32_t DlnaDmsAddVideoItemToDB(const char *fileName, uint32_t folderId, const DlnaDmsVideoMediaInfo *rec,
                                 const DlnaDBAddContext *context, uint32_t *outObjectId);
