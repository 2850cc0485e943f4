#pragma once
// Takes from the calling thread, for one scope, root's rights to read, search and run any
// file, so that access rights hold for root as for every other user. Nothing changes for an
// ordinary user.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class PlainUserRights {
public:
    PlainUserRights()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~PlainUserRights()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (active)
            syscall(SYS_capset, &header, saved);
    }
    PlainUserRights(const PlainUserRights &) = delete;
    PlainUserRights &operator=(const PlainUserRights &) = delete;

private:
    __user_cap_data_struct saved[2] = {};
    bool active = false;
};

} // namespace testsupport
