// The photo rule of the web server: a large photo is served as the small
// copy that the application makes of it.
#pragma once

#include "core/webserver.h"

// When source->path is a photo (by its extension, through the MIME table)
// of at least g_iCompressSize bytes, asks the application for its copy
// (the get-info or the open callback) and serves that instead, typed
// image/jpeg JPEG_SM; the open's copy is marked for release at close.
// 0; 1 when the photo file does not exist.
int DlnaDmsApplyPhotoRule(bool forOpen, DlnaWebMediaSource *source);
