// A module with no resources of its own: tests copy it and give the copy
// the description resources they need.
extern "C" __declspec(dllexport) int DescriptionCarrier() { return 0; }
