#include "core/class_types.h"

const DlnaClassType g_DlnaClassType[] = {
    {0x01, "object.item.audioItem.musicTrack"},
    {0x01, "object.item.audioItem"},
    {0x02, "object.item.videoItem"},
    {0x04, "object.item.imageItem.photo"},
    {0x04, "object.item.imageItem"},
    {0x10, "object.item.epgItem"},
    {0x08, "object.item.pvr"},
    {0x80, "object.item.download"},
    {0x20, "object.item.videoItem.videoBroadcast"},
    {0x02, "object.item.videoItem.movie"},
    {0x0FFFFFFF, nullptr},
};
