// The scanner's text rules: built-in filters, the tag UTF-8 check, XML
// escapes, and the MIME table as the application replaces it.
#include "server/scanner.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

// Checks the scanner's text functions on tables of literal inputs, with no shared tree behind
// them. The filter, UTF-8 and escape tests hand each row to a function and compare the answer, so
// a further case is one more row. The MIME test differs: its calls install, replace and free one
// common table, so its steps depend on their order.
TEST(ScannerText, BuiltInFilters) {
    // 1 keeps a directory, -1 skips it. Names are compared with their case, so "Tmp" passes.
    // "Android" is skipped only directly under "sdcard", and a dot hides a directory only at the
    // start of its name.
    const std::pair<const char *, int32_t> dirs[] = {
        {"/mnt/usb/Music", 1},         {"/mnt/usb/.thumbnails", -1}, {"/mnt/sdcard/Android", -1},
        {"/x/LOST.DIR", -1},           {"/data/tmp", -1},            {"/data/temp/a", -1},
        {"/data/Tmp", 1},              {"/a.b/c", 1},                {"/mnt/sdcard/Androids", 1},
        // Whole components only.
        {"/m/temporary", 1},           {"/m/temples of asia", 1},    {"/m/tmpfs notes", 1},
        {"/m/my tmp", 1},              {"/m/LOST.DIRS", 1},          {"/m/Android", 1},
        {"/tmp/share/a", -1},          {"/m/sdcard/Android/media", -1},
    };
    for (const auto &d : dirs)
        EXPECT_EQ(DlnaDmsFilterShareDir(d.first), d.second) << d.first;
    // Below a shared directory only what lies below it counts.
    const struct {
        // The root's own names do not count: "/tmp/share/tmp" is skipped for its second tmp, not
        // its first. The root still serves as context, so "Android" below the root "/mnt/sdcard"
        // is skipped. "/tmp/shared" merely begins with the same letters as the root and is judged
        // by its whole path.
        const char *root, *path;
        int32_t want;
    } below[] = {
        {"/tmp/share", "/tmp/share/photos", 1},     {"/tmp/share", "/tmp/share/tmp", -1},
        {"/tmp/share/", "/tmp/share/a/temp/b", -1}, {"/tmp/share", "/tmp/share", 1},
        {"/x/.media", "/x/.media/2024", 1},         {"/x/.media", "/x/.media/.thumbs", -1},
        {"/mnt/sdcard", "/mnt/sdcard/Android", -1}, {"/mnt", "/mnt/sdcard/Android", -1},
        {"/mnt/sdcard/Android", "/mnt/sdcard/Android/media", 1},
        {"/data/LOST.DIR", "/data/LOST.DIR/found", 1},
        {"/tmp/share", "/tmp/shared/photos", -1},  // not below the root: the whole path
    };
    for (const auto &b : below)
        EXPECT_EQ(DlnaDmsFilterShareDirBelow(b.root, b.path), b.want) << b.root << " " << b.path;
    // The extension is matched without regard to case, and a name without one is refused. Cover
    // pictures that media players leave behind go by name: "AlbumArt_{1}_Large.jpg" is skipped,
    // "AlbumArt_{1}.jpg" is kept.
    const std::pair<const char *, int32_t> files[] = {
        {"/m/a.MP3", 1},          {"/m/b.jpeg", 1},          {"/m/Folder.jpg", -1},
        {"/m/AlbumArtSmall.jpg", -1}, {"/m/AlbumArt_{1}_Large.jpg", -1}, {"/m/AlbumArt_{1}.jpg", 1},
        {"/m/movie", -1},         {"/m/notes.txt", -1},      {"/m/clip.3g2", 1},
    };
    for (const auto &f : files)
        EXPECT_EQ(DlnaDmsFilterShareFile(f.first), f.second) << f.first;
}

TEST(ScannerText, Utf8CheckOfTags) {
    // Every sequence must be complete when the text ends. E9 announces three bytes, so the Latin-1
    // "caf\xe9" stops two short. In the last row C3 waits for one byte, the bracket neither
    // supplies it nor ends the wait, and A9 completes it.
    const std::pair<std::string, uint32_t> texts[] = {
        {"", 1},
        {"plain", 1},
        {"caf\xc3\xa9", 1},
        {"\xe6\x97\xa5\xe6\x9c\xac", 1},
        {"\xf0\x9f\x8e\xb5", 1},
        {"caf\xe9", 0},             // Latin-1
        {"\xc3", 0},                // cut short
        {"\x80 lead", 0},           // a continuation byte cannot lead
        {"\xc3(", 0},               // ASCII does not end a sequence
        {"\xc3(\xa9", 1},           // ... which the check lets a later byte finish
    };
    for (const auto &t : texts)
        EXPECT_EQ(DlnaDmsIsUTF8(reinterpret_cast<const unsigned char *>(t.first.data()),
                                static_cast<uint32_t>(t.first.size())),
                  t.second)
            << t.first;
}

TEST(ScannerText, XmlEscapes) {
    // A null result means there was nothing to escape, so a caller goes on using its own text. The
    // line feed is escaped too, since an XML parser turns a raw one inside an attribute into a
    // space.
    const std::pair<const char *, const char *> texts[] = {
        {"a<b", "a&lt;b"}, {"Tom & Jerry's", "Tom &amp; Jerry&apos;s"}, {"\"x\"\n", "&quot;x&quot;&#xA;"},
        {"abc", nullptr},  {"", nullptr},
    };
    for (const auto &t : texts) {
        char *out = convert_xml(t.first);
        if (t.second) {
            ASSERT_NE(out, nullptr) << t.first;
            EXPECT_STREQ(out, t.second);
        } else {
            EXPECT_EQ(out, nullptr) << t.first;
        }
        // The caller owns the result; free() accepts the null of the unescaped cases.
        free(out);
    }
}

TEST(ScannerText, MimeTableAsTheApplicationSetsIt) {
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled), 0);
    DlnaDmsMimeRow row;
    // The lookup ignores case and takes the bare extension, without a dot.
    ASSERT_TRUE(DlnaCheckMimeTypeInDms("MP4", &row));
    EXPECT_EQ(row.upnpClass, "object.item.videoItem");
    EXPECT_FALSE(DlnaCheckMimeTypeInDms("ifo", &row)) << "the last built-in row is not installed";
    // Here 0 means a match, the reverse of the bool lookup above. The protocol's case does not
    // matter, but a bare "*" as the fourth field is refused.
    EXPECT_EQ(DlnaCheckMimeType("HTTP-GET:*:audio/mpeg:DLNA.ORG_OP=01"), 0u);
    EXPECT_EQ(DlnaCheckMimeType("http-get:*:audio/mpeg:*"), 1u);
    // A replaced table takes effect at once; the old rows are gone.
    DlnaDmsMimeType mine[] = {{const_cast<char *>("xyz"), const_cast<char *>("object.item.imageItem.photo"),
                               const_cast<char *>("http-get:*:image/xyz:*")}};
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(mine, 1), 0);
    EXPECT_TRUE(DlnaCheckMimeTypeInDms("xyz", &row));
    EXPECT_FALSE(DlnaCheckMimeTypeInDms("mp4", &row));
    // After this the table has no rows, and a lookup must simply fail.
    DlnaDmsFreeMimeTypeList();
    EXPECT_FALSE(DlnaCheckMimeTypeInDms("xyz", &row));
    // The text after the last dot with its case kept; without a dot the result is null, which
    // callers have to check.
    EXPECT_EQ(DlnaGetExtension("a.b.JPG"), std::string("JPG"));
    EXPECT_EQ(DlnaGetExtension("noext"), nullptr);
}

}  // namespace
}  // namespace intake_test
