/* A C99 application on the installed library: the public headers compile
 * as C and the calls that need no network answer as documented. */
#include <dlna_api.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    uint32_t roles = 0;
    char address[64];
    uint16_t port = 0;
    const char *version = DlnaApiGetVersion();

    if (version == NULL || version[0] == '\0') {
        fprintf(stderr, "no version\n");
        return 1;
    }
    if (DlnaMapInitEnum(DLNA_INIT_OPTION_DMR_DMS_DMC, &roles) != DLNA_RET_SUCCESS || roles != 7) {
        fprintf(stderr, "role set of option 0: %u\n", (unsigned)roles);
        return 1;
    }
    if (DlnaMapInitEnum(DLNA_INIT_OPTION_RESERVED, &roles) == DLNA_RET_SUCCESS) {
        fprintf(stderr, "reserved option accepted\n");
        return 1;
    }
    /* The SDK is not started: no address yet. */
    if (DlnaApiGetNetworkAddress(address, sizeof address, &port) == DLNA_RET_SUCCESS) {
        fprintf(stderr, "address while down: %s\n", address);
        return 1;
    }
    printf("dlnastack %s, running roles %u\n", version, (unsigned)DlnaApiGetRunningModules());
    return 0;
}
