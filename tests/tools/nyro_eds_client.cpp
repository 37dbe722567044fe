// Another program of the desktop using Evolution Data Server, the way GNOME Calendar does:
//   nyro_eds_client add SOURCE-UID ICALENDAR-VEVENT   adds the event to the calendar
//   nyro_eds_client remove SOURCE-UID                 removes the calendar from the registry
// Exits 0 when done, 1 with the reason on stderr.
#include <cstdio>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libecal/libecal.h>
#pragma GCC diagnostic pop

namespace {
int failed(GError *error)
{
    std::fprintf(stderr, "%s\n", error ? error->message : "failed");
    g_clear_error(&error);
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    GError *error = nullptr;
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry)
        return failed(error);
    ESource *source = e_source_registry_ref_source(registry, argv[2]);
    if (!source)
        return failed(nullptr);
    int result = 0;
    if (std::strcmp(argv[1], "remove") == 0) {
        if (!e_source_remove_sync(source, nullptr, &error))
            result = failed(error);
    } else if (std::strcmp(argv[1], "add") == 0 && argc >= 4) {
        EClient *client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 30, nullptr, &error);
        if (!client)
            return failed(error);
        ICalComponent *event = i_cal_component_new_from_string(argv[3]);
        if (!event || !e_cal_client_create_object_sync(E_CAL_CLIENT(client), event, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                       nullptr, &error))
            result = failed(error);
        if (event)
            g_object_unref(event);
        g_object_unref(client);
    } else {
        result = 2;
    }
    g_object_unref(source);
    g_object_unref(registry);
    return result;
}
