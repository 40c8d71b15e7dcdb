// Stands in for an app library built for another version of the entry-point contract.
extern "C" __attribute__((visibility("default"))) const void *nuvora_app_entry(int)
{
    return nullptr;
}
