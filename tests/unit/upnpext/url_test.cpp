/*
 * Checks how http_FixStrUrl splits an HTTP URL into scheme, host, port and path with query, and
 * which texts it refuses. The accepted and refused cases are tables that run through the same
 * call, where 0 means accepted. The last test covers the length argument, which alone says where
 * the input ends. No state is shared: each call fills a fresh uri_type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/upnpext/upnpext.h"

namespace {

TEST(SdkHttpUrl, ValidUrlsAreTakenApart) {
    struct Row {
        const char *text;
        const char *host;
        // 80 where the URL names no port, also when the colon stands there with nothing after it.
        unsigned short port;
        // Starts with a slash even if the URL has none: "?x=1" straight after the port becomes
        // "/?x=1". A fragment is left out.
        const char *pathquery;
    } rows[] = {
        {"http://192.168.1.20:49152/upnp/control/cds", "192.168.1.20", 49152, "/upnp/control/cds"},
        {"http://192.168.1.20/description.xml", "192.168.1.20", 80, "/description.xml"},
        {"http://192.168.1.20", "192.168.1.20", 80, "/"},
        {"http://192.168.1.20:8200", "192.168.1.20", 8200, "/"},
        {"http://192.168.1.20:8200?x=1", "192.168.1.20", 8200, "/?x=1"},
        {"http://media-box.local:8080/a/b?id=12&t=3", "media-box.local", 8080, "/a/b?id=12&t=3"},
        {"HTTP://10.0.0.1:1/x", "10.0.0.1", 1, "/x"},
        {"http://10.0.0.1:65535/x#fragment", "10.0.0.1", 65535, "/x"},
        {"http://10.0.0.1:/x", "10.0.0.1", 80, "/x"},
        {"http://[fe80::1]:8080/x", "fe80::1", 8080, "/x"},
        {"http://10.0.0.1/a%20b/$1", "10.0.0.1", 80, "/a%20b/$1"},
    };
    for (const auto &row : rows) {
        sdk::uri_type url;
        ASSERT_EQ(sdk::http_FixStrUrl(row.text, strlen(row.text), &url), 0) << row.text;
        EXPECT_EQ(url.scheme, "http") << row.text;
        EXPECT_EQ(url.host, row.host) << row.text;
        EXPECT_EQ(url.port, row.port) << row.text;
        EXPECT_EQ(url.pathquery, row.pathquery) << row.text;
        EXPECT_EQ(url.text, row.text) << row.text;
    }
}

TEST(SdkHttpUrl, InvalidUrlsAreRefused) {
    const char *rows[] = {
        "",
        "http://",
        "192.168.1.20:49152/x",           // no scheme
        "https://192.168.1.20/x",         // not http
        "ftp://192.168.1.20/x",
        "http:/192.168.1.20/x",
        "http://192.168.1.20:99999/x",    // port out of range
        "http://192.168.1.20:0/x",
        "http://192.168.1.20:12ab/x",
        "http://192.168.1.20:-1/x",
        "http://:8080/x",                 // no host
        "http://user:pw@192.168.1.20/x",  // user info
        "http://192.168.1.20/a b",        // space
        "http://192.168.1.20/x\r\nHost: evil",
        "http://[fe80::1/x",
        "http://bad_host!/x",
    };
    for (const char *text : rows) {
        sdk::uri_type url;
        // Only a nonzero result is asked for; the particular error code is left open.
        EXPECT_NE(sdk::http_FixStrUrl(text, strlen(text), &url), 0) << "accepted: " << text;
    }
}

TEST(SdkHttpUrl, OnlyTheGivenLengthIsRead) {
    const char text[] = "http://10.0.0.1:8080/abcTRAILING";
    sdk::uri_type url;
    // The length of 24 ends after "/abc", so a parser that ran on to the terminator would return
    // "/abcTRAILING".
    ASSERT_EQ(sdk::http_FixStrUrl(text, strlen("http://10.0.0.1:8080/abc"), &url), 0);
    EXPECT_EQ(url.pathquery, "/abc");
    const char withNul[] = "http://10.0.0.1/a\0b";
    // sizeof minus one gives 19 bytes and so takes in the NUL and the "b" behind it. strlen would
    // stop at 17 and hide the very byte under test.
    EXPECT_NE(sdk::http_FixStrUrl(withNul, sizeof withNul - 1, &url), 0) << "an embedded NUL";
    EXPECT_NE(sdk::http_FixStrUrl(nullptr, 0, &url), 0);
}

}  // namespace
