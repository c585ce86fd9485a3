// The vendor album actions and MoveObject through the server's dispatch:
// the arguments reach the application's callbacks, and every error has the
// code the peer expects.
#include <mutex>

#include "contentdb/writers_tv.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/pushed/tv_records.h"
#include "tests/unit/server/server_fixture.h"

namespace pushed_test {
namespace {

using intake_test::One;
using servertest::Args;

// What the callbacks received, one line per call.
std::mutex g_callsMutex;
// Run empties this before each dispatch and returns a copy afterwards, so a row sees the lines of
// its own action alone.
std::vector<std::string> g_calls;
// The return value of all four callbacks: 0 lets the action succeed, 1 makes the dispatch answer
// 805.
int32_t g_result = 0;

void Note(const std::string &line) {
    std::lock_guard<std::mutex> lock(g_callsMutex);
    g_calls.push_back(line);
}
// The comma operator runs Note first and then yields g_result, so a callback that is told to fail
// still leaves its line.
int32_t AddContainer(const char *name, uint32_t) { return Note(std::string("add ") + name), g_result; }
int32_t DeleteContainer(const char *name, uint32_t) { return Note(std::string("delete ") + name), g_result; }
int32_t UpdateContainer(const char *name, const char *newName, uint32_t) {
    return Note(std::string("update ") + name + " -> " + newName), g_result;
}
// The count is written again after the ids, as in "items Trip [41,42,43] 3 1", so a test can check
// it without parsing the list.
int32_t UpdateItem(const char *name, const uint32_t *ids, uint32_t count, int32_t inOut, uint32_t) {
    std::string line = std::string("items ") + name + " [";
    for (uint32_t i = 0; i < count; ++i) line += (i ? "," : "") + std::to_string(ids[i]);
    Note(line + "] " + std::to_string(count) + " " + std::to_string(inOut));
    return g_result;
}

// SetUp registers no album callback. That lets a test look at the codes for missing callbacks
// first and call RegisterAll when it wants the actions to get through.
class AlbumActions : public intake_test::IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        // Both globals outlive a test, so a failure result or old lines would otherwise leak into
        // the next one.
        g_calls.clear();
        g_result = 0;
    }
    // The callbacks are passed as void pointers, so the compiler cannot compare their signatures
    // with what the server calls. A changed parameter list has to be changed here by hand.
    void RegisterAll() {
        DlnaApiRegisterDmsCallback(DLNA_DMS_ADD_CONTAINER_IND, reinterpret_cast<void *>(&AddContainer));
        DlnaApiRegisterDmsCallback(DLNA_DMS_DELETE_CONTAINER_IND, reinterpret_cast<void *>(&DeleteContainer));
        DlnaApiRegisterDmsCallback(DLNA_DMS_UPDATE_CONTAINER_IND, reinterpret_cast<void *>(&UpdateContainer));
        DlnaApiRegisterDmsCallback(DLNA_DMS_UPDATE_ITEM_IND, reinterpret_cast<void *>(&UpdateItem));
    }
    // Error code (0 for success) and the callback lines it caused.
    std::pair<int, std::vector<std::string>> Run(const char *action, const Args &args) {
        g_calls.clear();
        auto request = servertest::Dispatch(kDlnaDmsCdsServiceId, action, args);
        // These actions have no output arguments, so a success must come with an empty list. After
        // an error the list is not looked at.
        if (request->ErrCode() == 0) { EXPECT_EQ(request->ResponseArgs(), servertest::Vars{}) << action; }
        return {request->ErrCode(), g_calls};
    }
};

using Calls = std::vector<std::string>;

TEST_F(AlbumActions, ArgumentsAndErrors) {
    // Three application objects whose ids differ from their ObjectIds.
    std::vector<std::string> objects;
    // The peer names objects by ObjectId, while the callbacks are given application ids. The
    // relation table links the two, and a mix-up would show in the recorded line.
    for (uint32_t appId : {41u, 42u, 43u}) {
        Download d;
        d.id = appId;
        ASSERT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_DOWNLOAD, 1, d.Info()), 0);
        objects.push_back(One("SELECT ObjectId FROM DLNASingleBoxIDRelationTable WHERE Id = '" +
                              std::to_string(appId) + "'"));
    }
    // The order matters: the callback has to receive 41, 42, 43 in the order of this list.
    const std::string list = objects[0] + "," + objects[1] + "," + objects[2];
    // Unregistered callbacks first: each action's own code, after its
    // arguments were found present.
    const struct {
        const char *label, *action;
        Args args;
        int code;
    } unregistered[] = {
        {"add", "X_AddContainer", {{"AlbumName", "Trip"}}, 801},
        {"delete", "X_DeleteContainer", {{"AlbumName", "Trip"}}, 802},
        {"update", "X_UpdateContainer", {{"AlbumName", "Trip"}, {"AlbumNewName", "Tour"}}, 803},
        {"items", "X_UpdateItem", {{"AlbumName", "Trip"}, {"ObjectIdsList", list}, {"ItemInOut", "1"}}, 804},
        {"items without ItemInOut", "X_UpdateItem", {{"AlbumName", "Trip"}, {"ObjectIdsList", list}}, 402},
        {"move", "MoveObject", {{"ObjectID", "12"}, {"NewParentID", "7"}}, 602},
        {"move without arguments", "MoveObject", {}, 602},
    };
    // No row may reach a callback. MoveObject stands apart from the album actions, since it
    // answers 602 with its arguments as well as without them.
    for (const auto &r : unregistered) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(Run(r.action, r.args), std::make_pair(r.code, Calls{}));
    }

    RegisterAll();
    const struct {
        const char *label, *action;
        Args args;
        int code;
        Calls calls;
    } rows[] = {
        {"add", "X_AddContainer", {{"AlbumName", "Trip & \"Co\""}}, 0, {"add Trip & \"Co\""}},
        {"add without a name", "X_AddContainer", {}, 402, {}},
        {"add with an empty name", "X_AddContainer", {{"AlbumName", ""}}, 402, {}},
        {"delete", "X_DeleteContainer", {{"AlbumName", "Trip"}}, 0, {"delete Trip"}},
        {"update", "X_UpdateContainer", {{"AlbumName", "Trip"}, {"AlbumNewName", "Tour"}}, 0,
         {"update Trip -> Tour"}},
        {"update without a new name", "X_UpdateContainer", {{"AlbumName", "Trip"}}, 402, {}},
        {"three items", "X_UpdateItem", {{"AlbumName", "Trip"}, {"ObjectIdsList", list}, {"ItemInOut", "1"}}, 0,
         {"items Trip [41,42,43] 3 1"}},
        {"one item, trailing comma", "X_UpdateItem",
         {{"AlbumName", "Trip"}, {"ObjectIdsList", objects[1] + ","}, {"ItemInOut", "-1"}}, 0,
         {"items Trip [42] 1 -1"}},
        {"an empty id list", "X_UpdateItem", {{"AlbumName", "Trip"}, {"ObjectIdsList", ""}, {"ItemInOut", "1"}},
         402, {}},
        {"an id of no application object", "X_UpdateItem",
         {{"AlbumName", "Trip"}, {"ObjectIdsList", objects[0] + ",8"}, {"ItemInOut", "1"}}, 500, {}},
        {"an id that is no number", "X_UpdateItem",
         {{"AlbumName", "Trip"}, {"ObjectIdsList", objects[0] + ",x"}, {"ItemInOut", "1"}}, 500, {}},
        {"an id that wraps to another object", "X_UpdateItem",
         {{"AlbumName", "Trip"},
          {"ObjectIdsList", std::to_string(4294967296LL + std::stoll(objects[0]))},
          {"ItemInOut", "1"}},
         500, {}},
        {"ItemInOut not a number", "X_UpdateItem",
         {{"AlbumName", "Trip"}, {"ObjectIdsList", list}, {"ItemInOut", "in"}}, 401, {}},
    };
    // Refused rows expect no callback line, so one bad id rejects the whole list even when a good
    // one precedes it. A missing or empty argument gives 402, a malformed ItemInOut 401, an id
    // that leads to no object 500. The wrapping row adds 2 to the power of 32: object 120 would
    // become 4294967416, which cut to 32 bits is 120 again, and the 500 shows that it is not cut.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(Run(r.action, r.args), std::make_pair(r.code, r.calls));
    }

    // An unshared object is no longer the peer's to name.
    ASSERT_EQ(DlnaDBExecf(DLNA_SQL_LEN, "UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE ObjectId = %s",
                          objects[2].c_str()),
              0u);
    // The same object was accepted in the list of three above, so the changed IsShared is what
    // turns it into a 500.
    EXPECT_EQ(Run("X_UpdateItem", {{"AlbumName", "Trip"}, {"ObjectIdsList", objects[2]}, {"ItemInOut", "1"}}).first,
              500);

    // A callback that fails: 805 for each action.
    g_result = 1;
    // Just the code is compared from here on, because the callback is reached and leaves its line
    // although it fails.
    EXPECT_EQ(Run("X_AddContainer", {{"AlbumName", "Trip"}}).first, 805);
    EXPECT_EQ(Run("X_DeleteContainer", {{"AlbumName", "Trip"}}).first, 805);
    EXPECT_EQ(Run("X_UpdateContainer", {{"AlbumName", "Trip"}, {"AlbumNewName", "T"}}).first, 805);
    // This names objects[0], since objects[2] was unshared above and would give 500 before the
    // callback is asked.
    EXPECT_EQ(Run("X_UpdateItem", {{"AlbumName", "Trip"}, {"ObjectIdsList", objects[0]}, {"ItemInOut", "0"}}).first,
              805);
}

TEST_F(AlbumActions, AtMostOneHundredIdsAreKept) {
    RegisterAll();
    Download d;
    d.id = 77;
    ASSERT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_DOWNLOAD, 1, d.Info()), 0);
    std::string object = One("SELECT ObjectId FROM DLNASingleBoxIDRelationTable WHERE Id = '77'");
    std::string list;
    // One object repeated 150 times is enough, because duplicates are neither merged nor refused.
    for (int i = 0; i < 150; ++i) list += (i ? "," : "") + object;
    auto result = Run("X_UpdateItem", {{"AlbumName", "A"}, {"ObjectIdsList", list}, {"ItemInOut", "1"}});
    // Ids beyond the hundredth are dropped without an error, so the peer gets a plain success.
    ASSERT_EQ(result.first, 0);
    ASSERT_EQ(result.second.size(), 1u);
    // The closing bracket anchors the search to the count and ItemInOut, so no id inside the list
    // can match by chance.
    EXPECT_NE(result.second[0].find("] 100 1"), std::string::npos) << result.second[0];
}

}  // namespace
}  // namespace pushed_test
