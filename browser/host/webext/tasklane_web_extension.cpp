// The host's web-process extension: WebKit loads it from the program
// folder's "tasklaneext/" into every web process of the host.
#include "browser/host/webext/client_app_renderer.h"

BRELO_WEB_EXTENSION(web::MakeRenderProcessHandler<tasklane::ClientAppRenderer>)
