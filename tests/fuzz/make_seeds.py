#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets: make_seeds.py DIR
(DIR/<target>/<n>). The seeds are the forms peers send: descriptions and
SCPDs of real server and renderer kinds, DIDL-Lite pages, HTTP answers in
every framing, URLs, request paths, SOAP requests."""
import os
import sys

DESC_HEAD = '<?xml version="1.0"?>\n<root xmlns="urn:schemas-upnp-org:device-1-0">' \
            '<specVersion><major>1</major><minor>0</minor></specVersion>'


def service(kind, prefix, version="1"):
    return ("<service><serviceType>urn:schemas-upnp-org:service:%s:%s</serviceType>"
            "<serviceId>urn:upnp-org:serviceId:%s</serviceId><SCPDURL>%s/%s.xml</SCPDURL>"
            "<controlURL>%s/%s/control</controlURL><eventSubURL>%s/%s/event</eventSubURL></service>"
            % (kind, version, kind, prefix, kind, prefix, kind, prefix, kind))


def device(dtype, udn, name, services, inner=""):
    return ("<device><deviceType>urn:schemas-upnp-org:device:%s</deviceType><friendlyName>%s</friendlyName>"
            "<manufacturer>Maker &amp; Co</manufacturer><modelName>m</modelName>"
            "<dlna:X_DLNADOC xmlns:dlna=\"urn:schemas-dlna-org:device-1-0\">DMS-1.50</dlna:X_DLNADOC>"
            "<UDN>%s</UDN><serviceList>%s</serviceList>%s</device>"
            % (dtype, name, udn, "".join(services), "<deviceList>%s</deviceList>" % inner if inner else ""))


DESCRIPTIONS = [
    DESC_HEAD + device("MediaServer:1", "uuid:4d696e69-444c-164e-9d41-b827eb000001", "minidlna",
                       [service("ContentDirectory", "/ctl"), service("ConnectionManager", "/ctl")]) + "</root>",
    DESC_HEAD + "<URLBase>http://192.0.2.7:49152/</URLBase>" +
    device("MediaRenderer:1", "uuid:5f9ec1b3-ed59-79bb-4530-000000000002", "renderer",
           [service("AVTransport", "upnp"), service("RenderingControl", "upnp"),
            service("ConnectionManager", "upnp")]) + "</root>",
    DESC_HEAD + device("MediaServer:4", "uuid:abc", "nested",
                       [service("ContentDirectory", "http://192.0.2.8:80/cd", "4")],
                       device("MediaRenderer:3", "uuid:def", "inner", [service("AVTransport", "/avt", "3")]))
    + "</root>",
    DESC_HEAD + device("RemoteUIClientDevice:1", "uuid:0000-1111", "rui",
                       [service("RemoteUIClient", "/rui")]) + "</root>",
]

SCPDS = [
    '<?xml version="1.0"?><scpd xmlns="urn:schemas-upnp-org:service-1-0"><specVersion><major>1</major>'
    '<minor>0</minor></specVersion><actionList><action><name>Browse</name><argumentList><argument>'
    '<name>ObjectID</name><direction>in</direction><relatedStateVariable>A_ARG_TYPE_ObjectID'
    '</relatedStateVariable></argument></argumentList></action><action><name>GetSearchCapabilities</name>'
    '</action></actionList><serviceStateTable><stateVariable sendEvents="no"><name>A_ARG_TYPE_ObjectID</name>'
    '<dataType>string</dataType></stateVariable><stateVariable sendEvents="yes"><name>SystemUpdateID</name>'
    '<dataType>ui4</dataType></stateVariable></serviceStateTable></scpd>',
    '<scpd><actionList><action><name>Play</name></action><action><name>Play</name></action></actionList>'
    '<serviceStateTable><stateVariable><name>LastChange</name></stateVariable></serviceStateTable></scpd>',
]

DIDL_NS = ('<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
           'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">')
DIDLS = [
    DIDL_NS + '<container id="64" parentID="0" childCount="4" restricted="1"><dc:title>Browse Folders</dc:title>'
    '<upnp:class>object.container.storageFolder</upnp:class></container><container id="1" parentID="0" '
    'childCount="0" restricted="1"><dc:title>Music</dc:title><upnp:class>object.container</upnp:class>'
    '</container></DIDL-Lite>',
    DIDL_NS + '<item id="64$0" parentID="64" restricted="1"><dc:title>clip &amp; more</dc:title>'
    '<upnp:class>object.item.videoItem</upnp:class><res size="1048576" duration="0:01:00.000" '
    'protocolInfo="http-get:*:video/mp4:DLNA.ORG_PN=AVC_MP4_BL_CIF15_AAC_520;DLNA.ORG_OP=01">'
    'http://192.0.2.1:8200/MediaItems/22.mp4</res></item></DIDL-Lite>',
    DIDL_NS + '<container id="a" parentID="0"><dc:title><![CDATA[t]]></dc:title></container></DIDL-Lite>',
]

FEATURES = [
    '<Features xmlns="urn:schemas-upnp-org:av:avs"><Feature name="samsung.com_BASICVIEW" version="1">'
    '<container id="1" type="object.item.audioItem"/></Feature></Features>',
    '<Feature name="TUNER" version="1"><objectIDs>0$1,0$2</objectIDs></Feature><Feature name="EPG" version="1"/>',
]

RESPONSES = [
    b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5\r\n\r\nhello",
    b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n0\r\nTrailer: 1\r\n\r\n",
    b"HTTP/1.0 200 OK\r\nServer: x\r\n\r\nuntil the end",
    b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n",
    b"HTTP/1.1 500 Internal Server Error\nContent-Length: 3\nX-Folded: a\n b\n\nerr",
    b"HTTP/1.1 412 Precondition Failed\r\nContent-Length: 0\r\n\r\n",
]

URLS = [
    "http://192.0.2.1:8200/rootDesc.xml", "http://[fe80::1]:49152/desc?x=1#frag", "HTTP://host/path",
    "http://192.0.2.1", "http://a:65535/", "http://user@host:80/x",
]

PATHS = [
    "/upnp/service/des/dms.xml", "/upnp/service/cds.xml", "/upnp/service/local/12345.mp4",
    "/upnp/service/local/lyric/12.lrc", "/upnp/service/local/subtitle/3/1.srt", "/upnp/service/channel/7?id=1",
    "/upnp/service/epg/1", "/upnp/service/pvr/9.ts", "/upnp/service/local/../../etc/passwd",
    "/upnp/service/local/-1.jpg",
]

SOAP = [
    "Browse\n<u:Browse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><ObjectID>0</ObjectID>"
    "<BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter>*</Filter><StartingIndex>0</StartingIndex>"
    "<RequestedCount>10</RequestedCount><SortCriteria>+dc:title</SortCriteria></u:Browse>",
    "X_Custom\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<u:X_Custom xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><A>1 &amp; 2</A><B/>"
    "<C>&lt;x&gt;</C></u:X_Custom></s:Body></s:Envelope>",
    "Refuse\n<Refuse><InstanceID>0</InstanceID></Refuse>",
    "Browse\n<Browse><ObjectID>4294967296</ObjectID><InstanceID>-2147483649</InstanceID></Browse>",
]

CONVERT = ["0", "-2147483648", "2147483647", "4294967295", " \t\r\n42", "+1", "2024-02-29", "1999-13-01",
           "2000--01", "cover.JPEG", "a.png.txt", "99999999999999999999"]

SEEDS = {
    "peer_description": DESCRIPTIONS,
    "scpd": SCPDS,
    "browse_result": DIDLS,
    "feature_list": FEATURES,
    "http_response": RESPONSES,
    "url": URLS,
    "web_path": PATHS,
    "soap_action": SOAP,
    "convert": CONVERT,
}


def main():
    out = sys.argv[1]
    for target, seeds in SEEDS.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for i, seed in enumerate(seeds):
            with open(os.path.join(folder, "%02d" % i), "wb") as f:
                f.write(seed if isinstance(seed, bytes) else seed.encode())


if __name__ == "__main__":
    main()
