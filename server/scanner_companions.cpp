// Companion files of scanned media: the lyric file beside a track and the
// subtitle files beside a film.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "server/scanner.h"

// Derives companion names from a media file's path by text alone, then checks whether each
// candidate exists. A lyric comes back as one DlnaString, subtitles as nodes appended to a linked
// list. The text in both is heap memory that passes to the caller to free.
const char *const g_pcSubTitleSuffixList[2] = {"en_US", "zh_CN"};

namespace {

// Both limits leave out the ending NUL; a longer candidate counts as a companion that does not
// exist.
constexpr size_t kPathMax = 1023;
constexpr size_t kNameMax = 255;

// The copy includes the ending NUL but ulLen does not: "en_US" takes 6 bytes and gets length 5. On
// failure out is left untouched, which the subtitle cleanup relies on.
bool HeapText(const std::string &text, DlnaString *out) {
    auto *copy = static_cast<unsigned char *>(malloc(text.size() + 1));
    if (!copy)
        return false;
    memcpy(copy, text.c_str(), text.size() + 1);
    out->pucBuf = copy;
    out->ulLen = static_cast<uint32_t>(text.size());
    return true;
}

const char *LanguageOf(const char *suffix) {
    for (const char *known : g_pcSubTitleSuffixList)
        if (strcmp(suffix, known) == 0)
            return known;
    return "";
}

}  // namespace

uint32_t DlnaDmsGetShareFileLyricInfo(const char *path, DlnaString *out) {
    if (!path || !out)
        return DLNA_RET_FAILURE;
    const char *dot = strrchr(path, '.');
    if (!dot) {
        DLNA_LOGE("Did not find the last '.' in pcFilePath : %s   ", path);
        return DLNA_RET_FAILURE;
    }
    std::string lyric = std::string(path, dot) + ".lrc";
    if (lyric.size() > kPathMax || !DlnaDmsCheckFileExist(lyric.c_str()))
        return DLNA_RET_SUCCESS;
    return HeapText(lyric, out) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

uint32_t DlnaDmsGetShareFileSubTitleInfo(const char *path, const char *const *suffixes, int32_t count,
                                         DlnaDmsSubTitleList *list) {
    if (!path || !list || (count > 0 && !suffixes))
        return DLNA_RET_FAILURE;
    const char *slash = strrchr(path, '/');
    const char *dot = strrchr(path, '.');
    // A dot before the last slash belongs to a directory name, and base below would get a reversed
    // range.
    if (!slash || !dot || dot < slash)
        return DLNA_RET_FAILURE;
    // "/m/film.mkv" gives "/m/" and "film", so the first candidate is "/m/film_en_US.srt".
    std::string dir(path, slash + 1), base(slash + 1, dot);
    for (int32_t i = 0; i < count; ++i) {
        if (!suffixes[i])
            continue;
        std::string name = base + "_" + suffixes[i] + ".srt";
        std::string candidate = dir + name;
        if (name.size() > kNameMax || candidate.size() > kPathMax || !DlnaDmsCheckFileExist(candidate.c_str()))
            continue;
        auto *node = static_cast<DlnaDmsSubTitleNode *>(calloc(1, sizeof(DlnaDmsSubTitleNode)));
        // calloc zeroed the node, so freeing stPath is harmless if its copy failed. The language
        // is copied last and never needs undoing. Nodes added for earlier suffixes stay in the
        // caller's list.
        if (!node || !HeapText(candidate, &node->stPath) || !HeapText(LanguageOf(suffixes[i]), &node->stLanguage)) {
            if (node) {
                free(node->stPath.pucBuf);
                free(node);
            }
            DLNA_LOGE("Out of memory for the subtitle %s", candidate.c_str());
            return DLNA_RET_FAILURE;
        }
        AddSubTitleItemToList(list, node);
    }
    return DLNA_RET_SUCCESS;
}

DlnaDmsSubTitleList *CreateSubTitleList() {
    return static_cast<DlnaDmsSubTitleList *>(calloc(1, sizeof(DlnaDmsSubTitleList)));
}

void AddSubTitleItemToList(DlnaDmsSubTitleList *list, DlnaDmsSubTitleNode *node) {
    if (!list || !node)
        return;
    node->pstNext = nullptr;
    if (list->pstTail)
        list->pstTail->pstNext = node;
    else
        list->pstHead = node;
    list->pstTail = node;
    ++list->ulCount;
}

void DlnaDmsFreeSubTitleList(DlnaDmsSubTitleList *list) {
    if (!list)
        return;
    DlnaDmsSubTitleNode *node = list->pstHead;
    while (node) {
        // Read before the node that holds it is freed.
        DlnaDmsSubTitleNode *next = node->pstNext;
        free(node->stLanguage.pucBuf);
        free(node->stPath.pucBuf);
        free(node);
        node = next;
    }
    free(list);
}

// Frees the struct too, so it must itself come from the heap. Clearing the caller's pointer makes
// a second call do nothing.
void FreeLyricPathInfo(DlnaString **lyric) {
    if (!lyric || !*lyric)
        return;
    free((*lyric)->pucBuf);
    free(*lyric);
    *lyric = nullptr;
}
