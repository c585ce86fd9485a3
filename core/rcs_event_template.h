// The Event document of RenderingControl's LastChange, which the renderer
// and the Remote UI's RCU service both fill (an InstanceID element with the
// changed variables goes under its root).
#pragma once

inline constexpr char kDlnaRcsEventTemplate[] =
    "<Event\r\n"
    "xmlns=\"urn:schemas-upnp-org:metadata-1-0/RCS/\"\r\n"
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
    "xsi:schemaLocation=\"\r\n"
    "urn:schemas-upnp-org:metadata-1-0/RCS/\r\n"
    "http://www.upnp.org/schemas/av/rcs-event-v1-20060531.xsd\">\r\n"
    "</Event>\r\n";
