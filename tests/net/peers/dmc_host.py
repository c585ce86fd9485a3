"""Reading the host program's controller lines in the controller's tests."""

import shlex


def device_ups(host):
    """[(kind, id, name, udn, base URL)] of the device-up callbacks so far."""
    out = []
    for line in host.callbacks("DLNA_DMP_DEVICE_UP_IND"):
        words = shlex.split(line)
        out.append((int(words[2]), int(words[3]), words[4], words[5], words[6]))
    return out


def device_downs(host):
    """Device ids of the device-down callbacks so far."""
    return [int(shlex.split(line)[2]) for line in host.callbacks("DLNA_DMP_DEVICE_DOWN_IND")]


def device_up_down(host):
    """The device-up and device-down callbacks in order: ("up", id, udn) and
    ("down", id, None)."""
    out = []
    for line in host.callbacks():
        words = shlex.split(line)
        if words[1] == "DLNA_DMP_DEVICE_UP_IND":
            out.append(("up", int(words[3]), words[5]))
        elif words[1] == "DLNA_DMP_DEVICE_DOWN_IND":
            out.append(("down", int(words[2]), None))
    return out


def second_ups(host):
    """Device-ups of a UDN that was already up (no device-down of its id
    came between): [(udn, earlier id, later id)]."""
    live, wrong = {}, []
    for what, dev_id, udn in device_up_down(host):
        if what == "up":
            if udn in live:
                wrong.append((udn, live[udn], dev_id))
            live[udn] = dev_id
        else:
            live = {u: i for u, i in live.items() if i != dev_id}
    return wrong


def action(host, line):
    """(result code, {out name: value}) of an "action ..." command."""
    mark = host.mark()
    code = host.command(line)
    outs = {}
    for l in host.lines[mark:]:
        if l.startswith("ACTION-OUT "):
            words = shlex.split(l)
            outs[words[1]] = words[2]
    return code, outs
