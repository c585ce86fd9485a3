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
