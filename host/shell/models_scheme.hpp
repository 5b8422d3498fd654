#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace velmar::shell {

// Serves downloaded model files to the page at velmar-models://models/<file name>,
// and nothing outside the models folder.
void register_models_scheme(WebKitWebContext* context);

}
