// What the files of the extension layer share among themselves; nothing
// outside platform/upnpext includes this.
#pragma once

#include <string>

namespace sdk {
namespace internal {

// The interface (name or IPv4 address) and port the host program set, and
// the interface name that UpnpInit settled on ("" before).
std::string ConfiguredInterface();
unsigned short ConfiguredPort();
std::string ChosenInterfaceName();

// A role registers again after a prepared finish that did not happen
// (the last role of another module still runs): web reads go on.
void CancelPreparedFinish();

// UpnpFinish forgets every registered handle and served description.
void ForgetAllHandles();

// While the SDK is up, connects of this process that a peer leaves
// unanswered are ended after a few seconds (the SDK has no connect timeout);
// once the finish has begun, every wait on a peer is ended at once.
void StartStalledConnectWatchdog();
void FinishStalledConnectWatchdog();
void StopStalledConnectWatchdog();

struct InterfaceInfo {
    std::string name;
    std::string address;  // dotted IPv4
    std::string netmask;  // dotted IPv4
    std::string mac;      // 12 lower-case hex digits, "" when the interface has none
    bool up = false;
    bool loopback = false;
    bool multicast = false;
};

// A dotted IPv4 address (rather than an interface name).
bool IsIPv4Address(const std::string &text);

// ifaceOrAddress: an interface name, an IPv4 address of an interface, or
// "" for the first up, non-loopback IPv4 interface. false when none fits.
bool FindInterface(const std::string &ifaceOrAddress, InterfaceInfo *info);

}  // namespace internal
}  // namespace sdk
