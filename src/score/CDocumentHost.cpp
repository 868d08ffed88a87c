#include "score/CDocumentHost.h"

namespace
{
CDocumentHost gNoDocumentHost;
CDocumentHost* gInstalledDocumentHost = nullptr;
} // namespace

CDocumentHost& DocumentHost()
{
    return gInstalledDocumentHost != nullptr ? *gInstalledDocumentHost : gNoDocumentHost;
}

CDocumentHost* InstallDocumentHost (CDocumentHost* host)
{
    CDocumentHost* previous = gInstalledDocumentHost;
    gInstalledDocumentHost = host;
    return previous;
}
