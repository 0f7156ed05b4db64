/*
 * Carries materials between the scene and nested host lists, where each material object holds its
 * own fields and a 'mapl' list of map objects. The tables kMaterialFields and kMapFields name the
 * members for both directions, which keeps writing and reading in step. The shared list routines
 * are handed a lambda that deals with a single material and answers false on failure.
 */
#include "descriptor/material_descriptors.h"

#include "descriptor/descriptor_fields.h"
#include "descriptor/descriptor_lists.h"

bool WriteMaterialList(const DescriptorServices& services, DescriptorRef top, const Scene& scene) {
    return WriteObjectList(services, top, "mtll"_fcc, "mtlo"_fcc, scene.materials,
                    [&](DescriptorRef object, const Material& material) {
                        StoreFields(services, object, &material, kMaterialFields);
                        ListRef maps = 0;
                        services.lists.newList(&maps);
                        if (maps == 0) return false;
                        // Every slot goes, also one without a map: receivers take
                        // the slot from the list position.
                        for (int32_t slot = 0; slot < kMapSlotCount; ++slot) {
                            DescriptorRef map = 0;
                            services.descriptors.newDescriptor(&map);
                            if (map == 0) {
                                // The list is not stored in `object` yet, so it is still this
                                // lambda's to dispose of.
                                services.lists.disposeList(maps);
                                return false;
                            }
                            services.descriptors.setInt32(map, "Type"_fcc, slot);
                            StoreFields(services, map, &material.maps[slot], kMapFields);
                            services.lists.appendObject(maps, "mapo"_fcc, map);
                        }
                        // Stored only after the loop, so that `object` never gets a list with
                        // slots missing at its end.
                        services.descriptors.setList(object, "mapl"_fcc, maps);
                        return true;
                    });
}

bool ReadMaterialList(const DescriptorServices& services, DescriptorRef top, Scene& scene) {
    const auto fill = [&](DescriptorRef object, Material& material) {
        FetchFields(services, object, &material, kMaterialFields);
        bool failed = false;
        const HeldList maps(services, FetchList(services, object, "mapl"_fcc, &failed));
        // A material without a map list is still a good one and keeps its maps as they stood; only
        // a fetch that set `failed` ends in false.
        if (maps.get() == 0) return !failed;
        // The list position is the slot; the object's 'Type' is not consulted.
        const int32_t items = ItemCount(services, maps.get());
        // Bounded by the scene's slots and not by the items: of nine items, those at positions 7
        // and 8 are never read.
        for (int32_t slot = 0; slot < kMapSlotCount; ++slot) {
            const HeldDescriptor map(services, FetchObject(services, maps.get(), slot, items, "mapo"_fcc, &failed));
            if (failed) return false;
            if (map.get() != 0) FetchFields(services, map.get(), &material.maps[slot], kMapFields);
        }
        return true;
    };
    return ReadRecordList(services, top, "mtll"_fcc, "mtlo"_fcc, &scene.materials, fill, true);
}
