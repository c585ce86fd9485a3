// Channel, EPG, download and recording records whose texts live as long as
// the record does, with values that pass every check.
#pragma once

#include <string>
#include <vector>

#include "dlna_dms.h"
#include "tests/unit/contentdb/fixture.h"

namespace pushed_test {

using contentdb_test::Str;

struct Channel {
    uint32_t id = 7, nr = 21, groupId = 3, idType = 0, contentSource = 1;
    std::string name = "Sport & News", groupName = "Sports", icon = "http://icons/21.png", price = "0";
    DlnaDmsVideoChannelMediaInfo info{};

    DlnaDmsVideoChannelMediaInfo *Info() {
        info = DlnaDmsVideoChannelMediaInfo{};
        info.ulId = id;
        info.ulChannelNr = nr;
        info.stChannelName = Str(name);
        info.ulChannelGroupId = groupId;
        info.stChannelGroupName = Str(groupName);
        info.stChannelIcon = Str(icon);
        info.ulChannelIdType = idType;
        info.ulResContentSource = contentSource;
        info.ulRecordable = 1;
        info.stPrice = Str(price);
        return &info;
    }
};

struct Epg {
    uint32_t id = 100, nr = 21, idType = 1, playState = 0, contentSource = 1;
    std::string title = "Match 'live'", channelName = "Sport & News", programTitle = "Final", programId = "P1",
                start = "2026-12-29T20:00:00", end = "2026-12-29T22:00:00", genre = "Sport", artist, actor,
                director, publisher, language, price, priceCurrency;
    DlnaDmsVideoEPGMediaInfo info{};

    DlnaDmsVideoEPGMediaInfo *Info() {
        info = DlnaDmsVideoEPGMediaInfo{};
        info.ulId = id;
        info.stTitle = Str(title);
        info.ulChannelNr = nr;
        info.stChannelName = Str(channelName);
        info.stProgramTitle = Str(programTitle);
        info.stProgramId = Str(programId);
        info.stScheduledStartTime = Str(start);
        info.stScheduledEndTime = Str(end);
        info.ulResPlayState = playState;
        info.ulChannelIdType = idType;
        info.ulResContentSource = contentSource;
        info.stGenre = Str(genre);
        info.stArtist = Str(artist);
        info.stActor = Str(actor);
        info.stDirector = Str(director);
        info.stPublisher = Str(publisher);
        info.stLanguage = Str(language);
        info.stPrice = Str(price);
        info.stPriceCurrency = Str(priceCurrency);
        return &info;
    }
};

struct Download {
    uint32_t id = 200;
    uint64_t size = 4096;
    std::string path = "/data/downloads/film.ts", mime = "http-get:*:video/mpeg:*", dmrType = "TV",
                programTitle = "Downloaded film", appMetadata = "meta", datetime = "2026-12-29T10:00:00";
    DlnaDmsDownloadMediaInfo info{};

    DlnaDmsDownloadMediaInfo *Info() {
        info = DlnaDmsDownloadMediaInfo{};
        info.ulId = id;
        info.stFilePath = Str(path);
        info.ullSize = size;
        info.stMimeType = Str(mime);
        info.stXDMRType = Str(dmrType);
        info.stProgramTitle = Str(programTitle);
        info.stAppMetadata = Str(appMetadata);
        info.stXDatetime = Str(datetime);
        return &info;
    }
};

struct Pvr {
    uint32_t id = 300, contentSource = 0, contentType = 1, state = 2;
    uint64_t size = 8192;
    std::string title = "Recorded final", path = "/data/pvr/final.ts", mime = "http-get:*:video/mpeg:*",
                scheduleId = "S1", createTime = "2026-12-29T20:00:00";
    std::vector<std::vector<std::string>> descriptions;  // {language, title, text}
    std::vector<DlnaPVRDesInfo> des;
    DlnaDmsPVRMediaInfo info{};

    DlnaDmsPVRMediaInfo *Info() {
        info = DlnaDmsPVRMediaInfo{};
        info.ulId = id;
        info.stTitle = Str(title);
        info.stFilePath = Str(path);
        info.ullSize = size;
        info.stMimeType = Str(mime);
        des.clear();
        for (auto &d : descriptions)
            des.push_back(DlnaPVRDesInfo{Str(d[0]), Str(d[1]), Str(d[2])});
        info.pstDescriptions = des.empty() ? nullptr : des.data();
        info.ulDescriptionCount = static_cast<uint32_t>(des.size());
        info.stScheduleId = Str(scheduleId);
        info.stCreateTime = Str(createTime);
        info.ulContentSource = contentSource;
        info.ulContentType = contentType;
        info.ulState = state;
        return &info;
    }
};

}  // namespace pushed_test
