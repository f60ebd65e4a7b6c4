// The web-process extension of the component's own web context. It binds
// nothing into pages: the render glue alone reports focus changes and
// console lines and sets the Accept-Language header, which the client
// handler needs (a space typed into a field would be swallowed without the
// focus report).
#include "platform/web/render/render_process.h"

BRELO_WEB_EXTENSION(web::MakeRenderProcessHandler<web::RenderProcessHandler>)
