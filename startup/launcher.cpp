#include "startup/launcher.h"

namespace purrl {

Launcher launcher_for(bool english) {
    // The class is the entry's own name, which X11 would also take from argv[0]; naming it keeps
    // it right when the edition comes from PURRL_LANGUAGE or the entry is started by another name.
    if (english) return {"io.github.purrl.Purrl.English", "purrl_en"};
    return {"io.github.purrl.Purrl", "purrl"};
}

}  // namespace purrl
