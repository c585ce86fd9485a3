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

SEARCHES = [
    "+dc:title\nupnp:class derivedfrom \"object.item.audioItem\" and @refID exists false",
    "-dc:date\nupnp:class = \"object.item.videoItem\" and @refID exists false",
    "\n(upnp:class derivedfrom \"object.item.imageItem\" or upnp:class = \"object.item.videoItem\") and "
    "@refID exists false",
    "dc:title\n@refID exists false and upnp:Keywords = \"o'b\"",
    "\nupnp:Keywords = \"Sea\" and MatchType = \"1\" and ClassId in ( 1 , 2 )",
    "+upnp:channelNr\nupnp:class = \"object.item.epgItem\" and upnp:channelNr = \"6\"",
    "\nplaystate = \"Next\"",
    "\nupnp:ParentScheduleId = \"ps\" and upnp:ScheduleStatus in ( 3 ) and RecordType in ( 2 , 5 )",
    "\nupnp:ScheduleStatus in ( 1 , 3 ) and RecordType in ( 1 ) or upnp:ScheduleId = \"s1\"",
    "\nupnp:objectUpdateID:[0,4294967295] and upnp:class derivedfrom \"object.item.pvr\"",
    "\nupnp:scheduledStartTime:[2022-01-01,2022-12-31]",
    "\nupnp:ScheduleTime between [ 2022-05-01T00:00:00 , 2022-05-02T00:00:00 ]",
    "\nupnp:ContentId = \"c'i\"",
    "+dc:title\ndc:title contains \"love\" and upnp:class derivedfrom \"object.item.audioItem\"",
    "\n*",
]

SRS_NS = ('<srs xmlns="urn:schemas-upnp-org:av:srs" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
          'xsi:schemaLocation="urn:schemas-upnp-org:av:srs http://www.upnp.org/schemas/av/srs.xsd">')
SRS = [
    "C\n" + SRS_NS + '<item id=""><title>News &amp; more</title><class>OBJECT.RECORDSCHEDULE.DIRECT.MANUAL</class>'
    '<scheduledChannelID type="DIGITAL">7</scheduledChannelID><scheduledStartDateTime>2024-05-01T20:00:00'
    '</scheduledStartDateTime><scheduledDuration>P00:30:00</scheduledDuration></item></srs>',
    "C\n" + SRS_NS + '<item id=""><title>Film</title><class>OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG</class>'
    '<scheduledCDSObjectID>9001</scheduledCDSObjectID></item></srs>',
    "C\n" + SRS_NS + '<item id=""><descriptor>&lt;pvr id="3"/&gt;</descriptor>'
    '<class>OBJECT.RECORDSCHEDULE.DIRECT.PVR</class></item></srs>',
    "C\n<srs><class>OBJECT.RECORDSCHEDULE.DIRECT.MANUAL</class><title>t</title>"
    '<scheduledChannelID type="ANALOG">-1</scheduledChannelID><scheduledStartDateTime/>'
    "<scheduledDuration>x</scheduledDuration></srs>",
    # Text after the root element: the SDK's parser leaks it (kept as a case).
    "C\n<srs><class>OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG</class><title>t</title>"
    "<scheduledCDSObjectID>1</scheduledCDSObjectID></srs>x",
    "D\n2:1;3\n1:movie",
    "D\n0\n0",
    "D\n3:1;2;3;4;5\n2:a;b",
    "D\n-1:1\n1:a",
]

EVENT_NS = '<Event xmlns="urn:schemas-upnp-org:metadata-1-0/RCS/">'
LAST_CHANGES = [
    EVENT_NS + '<InstanceID val="0"><Volume channel="Master" val="24"/><Mute channel="Master" val="0"/>'
    '<PresetNameList val="FactoryDefaults"/></InstanceID></Event>',
    EVENT_NS + '<InstanceID val="0"><Mute Channel="LF" val="1"/></InstanceID></Event>',
    '<Event xmlns="urn:schemas-upnp-org:metadata-1-0/AVT/"><InstanceID val="0"><TransportState val="PLAYING"/>'
    '<CurrentTrackMetaData val="&lt;DIDL-Lite/&gt;"/></InstanceID></Event>',
    '<Event xmlns="urn:schemas-upnp-org:metadata-1-0/RCUClient/"><InstanceID val="0"><CursorState val="1"/>'
    '<Text val="hello &amp; more"/></InstanceID></Event>',
    EVENT_NS + '<InstanceID val="0"><Volume channel="Master" val="24"/></InstanceID></Event>x',
]

PROPSET = '<e:propertyset xmlns:e="urn:schemas-upnp-org:event-1-0">%s</e:propertyset>'
CHANGES = [
    PROPSET % ('<e:property><SystemUpdateID>42</SystemUpdateID></e:property><e:property><ContainerUpdateIDs>'
               '0,12,64,3</ContainerUpdateIDs></e:property>'),
    PROPSET % ('<e:property><SystemUpdateID>43</SystemUpdateID></e:property><e:property><LastDel>'
               '&lt;objDel objID="12"/&gt;&lt;objDel objID="64$3"/&gt;</LastDel></e:property><e:property>'
               '<ChangedClass>&lt;objClass class="object.item.audioItem"/&gt;</ChangedClass></e:property>'),
    PROPSET % '<e:property><LastDel><objDel objID="1"/><objDel/></LastDel></e:property>',
    PROPSET % ('<e:property><SystemUpdateID>1</SystemUpdateID></e:property><e:property><ChangedClass>'
               '&lt;objClass class="a"/&gt;x</ChangedClass></e:property>'),
    PROPSET % '<e:property><LastDel>&lt;![CDATA[</LastDel></e:property>',
    # A processing instruction without a target after the root: the SDK's
    # parser ends it at "<?>" and leaks the rest (a finding of this target).
    PROPSET % '<e:property><SystemUpdateID>2</SystemUpdateID></e:property>' + '<?>?>',
]

CACHE_DIDLS = ["10\n" + d for d in DIDLS] + [
    "3\n" + DIDL_NS + '<item id="7" parentID="2" restricted="1"><dc:title>Song</dc:title><dc:creator>A</dc:creator>'
    '<upnp:artist>A</upnp:artist><upnp:album>B</upnp:album><upnp:genre>Pop</upnp:genre>'
    '<upnp:albumArtURI>http://192.0.2.1/a.jpg</upnp:albumArtURI><upnp:class>object.item.audioItem.musicTrack'
    '</upnp:class><res size="4000000" duration="0:03:20.000" bitrate="16000" sampleFrequency="44100" '
    'nrAudioChannels="2" protocolInfo="http-get:*:audio/mpeg:DLNA.ORG_PN=MP3">http://192.0.2.1/7.mp3</res>'
    '</item><item id="8" parentID="2"><dc:title>Photo</dc:title><dc:date>2024-01-02</dc:date>'
    '<upnp:class>object.item.imageItem.photo</upnp:class><res resolution="640x480" '
    'protocolInfo="http-get:*:image/jpeg:*">http://192.0.2.1/8.jpg</res></item>'
    '<item id="9" parentID="2"><dc:title>Ch</dc:title><upnp:class>object.item.videoItem.videoBroadcast'
    '</upnp:class><upnp:channelNr>5</upnp:channelNr><upnp:channelName>Five</upnp:channelName>'
    '<upnp:scheduledStartTime>2024-05-01T20:00:00</upnp:scheduledStartTime></item></DIDL-Lite>',
    "1\n" + DIDL_NS + '<item id="1"><upnp:class>object.item.epgItem</upnp:class><upnp:programTitle>P'
    '</upnp:programTitle><upnp:subtitleuri>http://x/1.srt</upnp:subtitleuri></item></DIDL-Lite>y',
    "4294967295\n" + DIDL_NS + '<container id="c" parentID="0" childCount="-1" searchable="1"><dc:title>c'
    '</dc:title><upnp:class>object.container.album.musicAlbum</upnp:class></container></DIDL-Lite>',
]

RANGES = [
    "1048576\nbytes=0-", "1048576\nbytes=0-1023", "1048576\nbytes=-500", "1000\nbytes=500-2000",
    "1000\nbytes=1000-", "0\nbytes=0-0", "1000\nbytes=0-1, 5-9", "1000\nBYTES = 10-20",
    "18446744073709551615\nbytes=18446744073709551614-", "1000\nbytes=99999999999999999999-",
    "1000\nbytes=-0", "1000\nbytes=5-4",
]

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
    "search_criteria": SEARCHES,
    "srs_documents": SRS,
    "last_change": LAST_CHANGES,
    "cache_change": CHANGES,
    "cache_didl": CACHE_DIDLS,
    "range": RANGES,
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
