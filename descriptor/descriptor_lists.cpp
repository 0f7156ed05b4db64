#include "descriptor/descriptor_lists.h"

bool StoreMatrix(const DescriptorServices& services, DescriptorRef descriptor, const double (&matrix)[16]) {
    ListRef list = 0;
    services.lists.newList(&list);
    if (list == 0) return false;
    for (double value : matrix) services.lists.appendDouble(list, value);
    services.descriptors.setList(descriptor, "Mtrx"_fcc, list);
    return true;
}

bool FetchMatrix(const DescriptorServices& services, DescriptorRef descriptor, double (&matrix)[16]) {
    bool failed = false;
    const HeldList list(services, FetchList(services, descriptor, "Mtrx"_fcc, &failed));
    if (list.get() == 0) return !failed;
    for (int32_t i = 0; i < 16; ++i) services.lists.doubleAt(list.get(), i, &matrix[i]);
    return true;
}

ListRef FetchList(const DescriptorServices& services, DescriptorRef descriptor, FourCC key, bool* failed) {
    uint8_t present = 0;
    services.descriptors.containsKey(descriptor, key, &present);
    if (present == 0) return 0;
    ListRef list = 0;
    services.descriptors.getList(descriptor, key, &list);
    // The services tell no type: a key there that gives no list is one the
    // host could not hand over, or not a list at all, and either way no
    // scene that can be read whole.
    if (list == 0) *failed = true;
    return list;
}

int32_t ItemCount(const DescriptorServices& services, ListRef list) {
    int32_t count = 0;
    services.lists.itemCount(list, &count);
    return count;
}

DescriptorRef FetchObject(const DescriptorServices& services, ListRef list, int32_t index, int32_t count,
                          FourCC classCode, bool* failed) {
    if (index < 0 || index >= count) return 0;
    FourCC found = classCode;
    DescriptorRef object = 0;
    services.lists.objectAt(list, index, &found, &object);
    // An item of another class is told by the class the host reports.
    if (object == 0 && found == classCode) *failed = true;
    return object;
}
