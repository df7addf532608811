// Parsing and validating scene and template files, and building objects from them.
#include "engine/assets/scene_file.h"

#include <map>
#include <set>

#include "engine/core/json_read.h"
#include "engine/core/log.h"

namespace grit {

namespace {

using json = nlohmann::json;

// Turns the JSON text of a scene or template into a SceneDesc, then builds engine objects from it.
// A Parser first grows the whole object tree with template instances merged in, then registers the
// ids, then test-decodes the component fields. instantiateDesc creates objects and components in
// one pass and applies field values in a second, so a reference may name an object that comes
// later. Both sides resolve references through lookupRef, using the scope number stored in each
// ObjectDesc.
constexpr int kFormatVersion = 1;

// Syntax errors, numbers out of range and deep nesting are parse errors, never exceptions.
bool parseJson(const std::string& text, json& out, std::string& error) {
    std::optional<json> parsed = parseJsonBounded(text, "", error);
    if (!parsed) return false;
    out = std::move(*parsed);
    return true;
}

// The header of a scene or template file, checked as strictly as the store's: the format name
// exactly, the version an integer this build reads. Empty when it is sound.
std::string headerFault(const json& root, const char* format) {
    if (!root.is_object()) return "expected a JSON object at the top";
    auto f = root.find("format");
    if (f == root.end() || !f->is_string() || f->get_ref<const std::string&>() != format)
        return std::string("missing \"format\": \"") + format + "\"";
    auto v = root.find("version");
    if (v == root.end()) return "no \"version\"";
    if (!v->is_number_integer() || *v != kFormatVersion)
        return "unsupported version " + (v->is_number() ? v->dump() : describeJson(*v)) +
               " (this build reads version " + std::to_string(kFormatVersion) + ")";
    return {};
}

bool isStringMember(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string();
}

// A key outside this set fails the load in fill, so a misspelt key is reported instead of ignored.
// A new object key must be added here as well as read there.
const std::set<std::string> kObjectKeys = {"name",  "id",       "tag",      "layer",
                                           "active", "position", "rotation", "scale",
                                           "keepAcrossLoads", "components", "children", "template"};

// Holds the state of one parse. The type registry and template reader are kept by reference and
// must outlive it. Call setDesc before parseRoot, with the same SceneDesc that parseRoot fills:
// scopes are written through desc_, roots through the argument.
class Parser {
public:
    Parser(const std::string& file, const TypeRegistry& types, const TemplateReader& reader,
           const SceneParseLimits& limits)
        : file_(file), types_(types), reader_(reader), limits_(limits) {}

    std::string error;

    // Keeps the first message and drops later ones, so callers can unwind without hiding the
    // original fault. The constant false lets a check end with return fail(...).
    bool fail(const std::string& path, const std::string& message) {
        if (error.empty()) error = file_ + ": " + (path.empty() ? "" : path + ": ") + message;
        return false;
    }

    bool parseRoot(const json& root, SceneDesc& out, bool asTemplate) {
        std::string fault = headerFault(root, asTemplate ? "gritline-template" : "gritline-scene");
        if (!fault.empty()) return fail("", fault);
        desc_->scopes.push_back({});
        if (asTemplate) {
            if (!root.contains("object")) return fail("", "template has no \"object\"");
            out.roots.emplace_back();
            if (!expand(root["object"], out.roots.back(), "", 0, 0)) return false;
        } else {
            if (root.contains("settings")) {
                if (!root["settings"].is_object()) return fail("", "\"settings\" must be an object");
                out.settings = root["settings"];
            }
            if (!root.contains("objects") || !root["objects"].is_array())
                return fail("", "scene has no \"objects\" list");
            const json& list = root["objects"];
            // Sized once before the entries are parsed: pendingIds_ and the scopes keep addresses
            // of these elements, and growing the vector inside the loop would leave them dangling.
            // The children lists follow the same rule.
            out.roots.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                if (!expand(list[i], out.roots[i], "", 0, 0)) return false;
        }
        // Ids only once the tree stops growing, so the pointers stay put.
        if (!collectIds()) return false;
        // Fields come after the ids because a reference may point forward: object 0 can name an id
        // that object 5 declares.
        for (auto& r : out.roots)
            if (!validateFields(r)) return false;
        out.objectCount = objectCount_;
        return true;
    }

    void setDesc(SceneDesc* desc) { desc_ = desc; }

private:
    // Parses one object entry, resolving its template first if it names one. Children come back
    // through here, so objects from templates count towards the limits too. Roots have depth 0:
    // with maxDepth 64, depth 64 passes and 65 fails.
    bool expand(const json& in, ObjectDesc& out, const std::string& parentPath, int scope,
                int depth) {
        if (depth > limits_.maxDepth) return fail(parentPath, "objects nested too deeply");
        if (++objectCount_ > limits_.maxObjects) return fail(parentPath, "too many objects");
        if (!in.is_object()) return fail(parentPath, "an object entry must be a JSON object");
        if (!in.contains("template")) return fill(in, out, parentPath, scope, depth);

        // An instance: its overrides merge into the template's root, which may itself be an
        // instance of another template; the whole chain shares one id scope.
        json merged = in;
        std::string instanceId;
        // The instance's own id belongs to the surrounding scope, so it is taken out before
        // merging. Left in, it would overwrite the id of the template's root, which belongs to the
        // scope the instance opens.
        if (auto id = merged.find("id"); id != merged.end()) {
            if (!id->is_string()) return fail(parentPath, "\"id\" must be a string");
            instanceId = id->get<std::string>();
            merged.erase(id);
        }
        size_t pushed = 0;
        bool ok = true;
        // Each round lays the overrides gathered so far over the next template in the chain. If an
        // instance sets layer 3 and names A with layer 2, which names B with layer 1, round one
        // gives layer 3 and template B, round two gives layer 3 and no template, and the loop
        // ends.
        while (ok && merged.contains("template")) {
            if (!merged["template"].is_string()) {
                ok = fail(parentPath, "\"template\" must be a string");
                break;
            }
            std::string path = merged["template"];
            // The stack also holds the templates of enclosing objects, since fill expands children
            // while those names are still pushed. With a limit of 16, a seventeenth open template
            // fails, whether chained or nested.
            if (templateStack_.size() >= static_cast<size_t>(limits_.maxTemplateNesting)) {
                ok = fail(parentPath, "templates nested too deeply");
                break;
            }
            for (const auto& t : templateStack_)
                if (t == path) ok = fail(parentPath, "template cycle through '" + path + "'");
            json base;
            // readTemplate must run first: chargeExpansion looks the path up with at() and relies
            // on the cache entry made here.
            if (!ok || !readTemplate(path, base, parentPath) ||
                !chargeExpansion(path, parentPath)) {
                ok = false;
                break;
            }
            // Dropped so the merge does not copy this name over one the base has itself. If it
            // stayed, the next round would open the same template again and report a cycle.
            merged.erase("template");
            if (!merge(base, merged, parentPath)) {
                ok = false;
                break;
            }
            merged = std::move(base);
            templateStack_.push_back(path);
            ++pushed;
        }
        if (ok) {
            // The scope number is the index the next push will get. Two instances of one template
            // can both contain an id "gun" because each has its own scope. The instance id is
            // queued for the outer scope, and collectIds skips it when empty.
            int objectScope = static_cast<int>(desc_->scopes.size());
            desc_->scopes.push_back({scope, &out, {}});
            pendingIds_.push_back({scope, instanceId, &out, parentPath});
            ok = fill(merged, out, parentPath, objectScope, depth);
        }
        // Takes off the names pushed by this call, so a sibling can use the same template without
        // being reported as a cycle.
        templateStack_.resize(templateStack_.size() - pushed);
        return ok;
    }

    bool fill(const json& in, ObjectDesc& out, const std::string& parentPath, int scope, int depth) {
        for (auto it = in.begin(); it != in.end(); ++it)
            if (!kObjectKeys.count(it.key()))
                return fail(parentPath, "unknown object key '" + it.key() + "'");
        // Checked on the merged entry, so an instance may leave its name to the template. contains
        // comes first because indexing a const json with a missing key is undefined.
        if (!in.contains("name") || !in["name"].is_string() || in["name"].get<std::string>().empty())
            return fail(parentPath, "every object needs a non-empty \"name\"");
        out.name = in["name"];
        out.path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        out.scope = scope;
        FieldContext ctx;
        // A missing key returns true and keeps the default from ObjectDesc. The target's type
        // picks the codec, whose message is reported under the key's name.
        auto field = [&](const char* key, auto& target) {
            if (!in.contains(key)) return true;
            using T = std::remove_reference_t<decltype(target)>;
            if (!FieldCodec<T>::decode(in[key], target, ctx))
                return fail(out.path, std::string(key) + ": " + ctx.error);
            return true;
        };
        if (!field("tag", out.tag) || !field("layer", out.layer) || !field("active", out.active) ||
            !field("keepAcrossLoads", out.keepAcrossLoads) || !field("position", out.position) ||
            !field("rotation", out.rotation) || !field("scale", out.scale))
            return false;
        if (out.layer < 0 || out.layer > 31) return fail(out.path, "layer must be 0..31");
        if (in.contains("id")) {
            if (!in["id"].is_string()) return fail(out.path, "\"id\" must be a string");
            out.id = in["id"];
            pendingIds_.push_back({scope, out.id, &out, out.path});
        }
        if (in.contains("components")) {
            const json& list = in["components"];
            if (!list.is_array()) return fail(out.path, "\"components\" must be a list");
            // Measured after merging, so components from the template and those added by the
            // instance share one limit.
            if (list.size() > limits_.maxComponentsPerObject)
                return fail(out.path, "more than " +
                                          std::to_string(limits_.maxComponentsPerObject) +
                                          " components on one object");
            for (const json& c : list)
                if (!parseComponent(c, out)) return false;
        }
        if (in.contains("children")) {
            const json& list = in["children"];
            if (!list.is_array()) return fail(out.path, "\"children\" must be a list");
            out.children.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                if (!expand(list[i], out.children[i], out.path, scope, depth + 1)) return false;
        }
        return true;
    }

    // Checks the type and the field names, and copies the raw values. The values wait for
    // validateFields, since a reference can be checked only once the whole tree and its ids exist.
    bool parseComponent(const json& c, ObjectDesc& out) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            return fail(out.path, "a component needs a \"type\" name");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                return fail(out.path, "unknown component key '" + it.key() + "'");
        std::string typeName = c["type"];
        const TypeInfo* type = types_.find(typeName);
        if (!type) return fail(out.path, "unknown component type '" + typeName + "'");
        if (!type->create) return fail(out.path, "component type '" + typeName + "' is abstract");
        ComponentDesc desc;
        desc.type = type;
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean())
                return fail(out.path, typeName + ": \"enabled\" must be a bool");
            desc.enabled = c["enabled"];
        }
        if (c.contains("fields")) {
            if (!c["fields"].is_object())
                return fail(out.path, typeName + ": \"fields\" must be an object");
            // Later passes dereference type->field(key) without a test and rely on unknown names
            // having been refused here.
            for (auto it = c["fields"].begin(); it != c["fields"].end(); ++it)
                if (!type->field(it.key()))
                    return fail(out.path, typeName + ": unknown field '" + it.key() + "'");
            desc.fields = c["fields"];
        }
        out.components.push_back(std::move(desc));
        return true;
    }

    // Hands out the "object" part of a template, reading and parsing a path once per parser. The
    // caller gets a copy because merge changes it, while the cached one must stay as read for the
    // next instance.
    bool readTemplate(const std::string& path, json& out, const std::string& where) {
        auto cached = templateCache_.find(path);
        if (cached == templateCache_.end()) {
            std::optional<std::string> text = reader_ ? reader_(path) : std::nullopt;
            if (!text) return fail(where, "template '" + path + "' not found");
            json parsed;
            std::string why;
            if (!parseJson(*text, parsed, why))
                return fail(where, "template '" + path + "' is not valid JSON: " + why);
            if (std::string fault = headerFault(parsed, "gritline-template"); !fault.empty())
                return fail(where, "'" + path + "' is not a template file: " + fault);
            auto object = parsed.find("object");
            if (object == parsed.end() || !object->is_object())
                return fail(where, "'" + path + "' is not a template file: no \"object\"");
            cached = templateCache_.emplace(path, CachedTemplate{std::move(*object), text->size()})
                         .first;
        }
        out = cached->second.object;
        return true;
    }

    // Instances copy their template: a small file of many instances of a large template could
    // otherwise expand without bound. The template's text size stands for what it adds.
    bool chargeExpansion(const std::string& path, const std::string& where) {
        // Charged for each use, cached or not: with the default limit of 64 MB, a template of
        // exactly 1 MB passes 64 times and fails on the 65th.
        expandedBytes_ += templateCache_.at(path).textBytes;
        if (expandedBytes_ > limits_.maxExpandedBytes)
            return fail(where, "template instances expand to more than " +
                                   std::to_string(limits_.maxExpandedBytes >> 20) + " MB (last '" +
                                   path + "')");
        return true;
    }

    // Lays the overrides onto base in place. Components are paired by type, children by name with
    // recursion, and other keys replace the base's value whole, so an overriding position does not
    // mix with the old one. After a failure base may be half merged, and the caller gives up on
    // it.
    bool merge(json& base, const json& over, const std::string& where) {
        for (auto it = over.begin(); it != over.end(); ++it) {
            const std::string& key = it.key();
            if (key == "components") {
                if (!it->is_array()) return fail(where, "\"components\" must be a list");
                json& list = base["components"];
                if (list.is_null()) list = json::array();
                if (!list.is_array())
                    return fail(where, "the template's \"components\" must be a list");
                // The template's components by type, in order: each override takes the first
                // one of its type not taken yet (linear in components, however many).
                std::map<std::string, std::vector<size_t>> byType;
                // Stores indices instead of pointers because push_back below may move the
                // elements. A template list of types A, B, A gives 0 and 2 for A, and 1 for B.
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i].is_object() && isStringMember(list[i], "type"))
                        byType[list[i]["type"].get<std::string>()].push_back(i);
                std::map<std::string, size_t> taken;
                for (const json& oc : *it) {
                    if (!oc.is_object() || !isStringMember(oc, "type"))
                        return fail(where, "an overriding component needs a \"type\"");
                    const std::string& type = oc["type"].get_ref<const std::string&>();
                    auto candidates = byType.find(type);
                    // Starts at 0 for a type not met before. With A at 0 and 2, the first
                    // overriding A changes entry 0, the second entry 2, and a third is appended
                    // whole. Appended components are not entered in byType, so later overrides in
                    // this list do not land on them.
                    size_t& next = taken[type];
                    if (candidates == byType.end() || next >= candidates->second.size()) {
                        list.push_back(oc);
                        continue;
                    }
                    json& target = list[candidates->second[next++]];
                    if (oc.contains("enabled")) target["enabled"] = oc["enabled"];
                    if (oc.contains("fields")) {
                        json& fields = target["fields"];
                        if (fields.is_null()) fields = json::object();
                        if (!oc["fields"].is_object() || !fields.is_object())
                            return fail(where, "\"fields\" must be an object");
                        for (auto f = oc["fields"].begin(); f != oc["fields"].end(); ++f)
                            fields[f.key()] = f.value();
                    }
                }
            } else if (key == "children") {
                if (!it->is_array()) return fail(where, "\"children\" must be a list");
                json& list = base["children"];
                if (list.is_null()) list = json::array();
                if (!list.is_array())
                    return fail(where, "the template's \"children\" must be a list");
                for (const json& oc : *it) {
                    if (!oc.is_object()) return fail(where, "a child must be an object");
                    bool matched = false;
                    // A child that names a template is added as a new instance, not matched by
                    // name. Otherwise the first child of that name takes the overrides, even one
                    // appended earlier in this loop. If it is itself an instance, the merged keys
                    // act as its overrides when expand reaches it.
                    if (oc.contains("name") && !oc.contains("template"))
                        for (json& existing : list)
                            if (existing.is_object() &&
                                existing.value("name", json()) == oc["name"]) {
                                if (!merge(existing, oc, where)) return false;
                                matched = true;
                                break;
                            }
                    if (!matched) list.push_back(oc);
                }
            } else {
                base[key] = it.value();
            }
        }
        return true;
    }

    // emplace leaves an existing entry alone and reports it, so a repeated id within one scope is
    // a fault, while the same id in two scopes is accepted.
    bool collectIds() {
        for (const auto& p : pendingIds_) {
            if (p.id.empty()) continue;
            auto& ids = desc_->scopes[p.scope].ids;
            if (!ids.emplace(p.id, p.object).second)
                return fail(p.path, "duplicate id '" + p.id + "'");
        }
        pendingIds_.clear();
        return true;
    }

    // Answers references while no SceneObject exists yet: out is set to null, and the result only
    // tells whether lookupRef finds a target.
    class ValidatingResolver : public RefResolver {
    public:
        ValidatingResolver(Parser& p, int scope) : parser_(p), scope_(scope) {}
        bool resolve(const std::string& ref, SceneObject*& out, std::string& error) override {
            out = nullptr;
            std::string why;
            if (!lookupRef(*parser_.desc_, ref, scope_, why)) {
                error = "dangling reference: " + why;
                return false;
            }
            return true;
        }

    private:
        Parser& parser_;
        int scope_;
    };

    // Tests field values by decoding them into a throwaway component, so a bad one is reported
    // before engine objects are made. The resolver gets the object's own scope, so a reference in
    // a template sees the instance's ids before those outside.
    bool validateFields(ObjectDesc& o) {
        for (auto& c : o.components) {
            if (c.fields.empty()) continue;
            std::unique_ptr<Component> scratch = c.type->create();
            ValidatingResolver resolver(*this, o.scope);
            for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
                FieldContext ctx;
                ctx.resolver = &resolver;
                if (!c.type->field(it.key())->decode(*scratch, it.value(), ctx))
                    return fail(o.path, c.type->name + "." + it.key() + ": " + ctx.error);
            }
        }
        for (auto& child : o.children)
            if (!validateFields(child)) return false;
        return true;
    }

    // An id waiting for the tree to be complete. For an instance id, path is the parent's, because
    // the object's name is not known yet when the id is queued.
    struct PendingId {
        int scope;
        std::string id;
        ObjectDesc* object;
        std::string path;
    };

    std::string file_;
    const TypeRegistry& types_;
    const TemplateReader& reader_;
    SceneParseLimits limits_;
    SceneDesc* desc_ = nullptr;
    std::vector<PendingId> pendingIds_;
    std::vector<std::string> templateStack_;
    struct CachedTemplate {
        json object;
        size_t textBytes = 0;
    };
    std::map<std::string, CachedTemplate> templateCache_;
    size_t objectCount_ = 0;
    size_t expandedBytes_ = 0;
};

}  // namespace

// Ids are searched outwards through the parent scopes, but a path stays in the scope it starts in.
// A scope number out of range falls back to the file scope. Among siblings of one name the first
// is taken.
const ObjectDesc* lookupRef(const SceneDesc& desc, const std::string& ref, int scope,
                            std::string& why) {
    if (ref.empty()) {
        why = "empty reference";
        return nullptr;
    }
    if (scope < 0 || scope >= static_cast<int>(desc.scopes.size())) scope = 0;
    if (ref[0] == '#') {
        std::string id = ref.substr(1);
        // Ends after the file scope, whose parent is -1. A parent scope is pushed before the
        // scopes opened inside it, so the index falls with each step and the loop cannot circle.
        for (int s = scope; s >= 0; s = desc.scopes[s].parent) {
            auto it = desc.scopes[s].ids.find(id);
            if (it != desc.scopes[s].ids.end()) return it->second;
        }
        why = "no object with id '" + id + "'";
        return nullptr;
    }
    std::string_view path = ref;
    if (path[0] == '/') {
        scope = 0;
        path.remove_prefix(1);
    }
    // In a template scope the walk starts below the root, so a path there leaves out the root's
    // own name. In the file scope root is null and the first part is matched against the scene
    // roots.
    const ObjectDesc* current = desc.scopes.empty() ? nullptr : desc.scopes[scope].root;
    const std::vector<ObjectDesc>* level = current ? &current->children : &desc.roots;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Splits off one part per round: "a//b/" gives "a", an empty part that is skipped, then
        // "b", and the empty rest ends the loop.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const ObjectDesc* next = nullptr;
        for (const auto& o : *level)
            if (o.name == part) {
                next = &o;
                break;
            }
        if (!next) {
            why = "no object at path '" + ref + "'";
            return nullptr;
        }
        current = next;
        level = &next->children;
    }
    // A path without a real part, such as "/", names nothing in the file scope. In a template
    // scope "." yields the template's root.
    if (!current) why = "reference names no object";
    return current;
}

std::unique_ptr<SceneDesc> parseSceneText(const std::string& text, const std::string& file,
                                          const TypeRegistry& types, const TemplateReader& reader,
                                          std::string& error, bool asTemplate,
                                          const SceneParseLimits& limits) {
    json root;
    std::string why;
    if (!parseJson(text, root, why)) {
        error = file + ": not valid JSON: " + why;
        return nullptr;
    }
    // The scopes and ids point into this object's roots. Returning the unique_ptr keeps those
    // addresses valid, but a copied SceneDesc would still point into this one.
    auto desc = std::make_unique<SceneDesc>();
    desc->file = file;
    Parser parser(file, types, reader, limits);
    parser.setDesc(desc.get());
    bool ok = false;
    try {
        ok = parser.parseRoot(root, *desc, asTemplate);
    } catch (const std::exception& e) {
        // A value of a shape no check above foresaw (or memory running out): still a load
        // error naming the file, never a crash.
        parser.fail("", std::string("cannot be read: ") + e.what());
    }
    if (!ok) {
        error = parser.error;
        return nullptr;
    }
    return desc;
}

namespace {

// Counterpart of ValidatingResolver for the second pass: it turns the description found by
// lookupRef into the object made for it. That needs create to have run for the target already.
class InstanceResolver : public RefResolver {
public:
    InstanceResolver(const SceneDesc& desc, std::map<const ObjectDesc*, SceneObject*>& made)
        : desc_(desc), made_(made) {}
    void setScope(int scope) { scope_ = scope; }
    bool resolve(const std::string& ref, SceneObject*& out, std::string& error) override {
        std::string why;
        const ObjectDesc* o = lookupRef(desc_, ref, scope_, why);
        if (!o) {
            error = "dangling reference: " + why;
            return false;
        }
        out = made_[o];
        return true;
    }

private:
    const SceneDesc& desc_;
    std::map<const ObjectDesc*, SceneObject*>& made_;
    int scope_ = 0;
};

// Creates an object, its components and its subtree, parents first, and records them in made.
// Field values wait for applyFields, since their references may name objects not created yet.
void create(Engine& engine, const ObjectDesc& d, SceneObject* parent,
            std::map<const ObjectDesc*, SceneObject*>& made) {
    SceneObject& o = engine.createObject(d.name, parent);
    o.setTag(d.tag);
    o.setLayer(d.layer);
    o.setLocalPosition(d.position);
    o.setLocalRotation(d.rotation);
    o.setLocalScale(d.scale);
    if (d.keepAcrossLoads && !parent) o.keepAcrossLoads();
    // Added in description order, which applyFields relies on when it indexes components().
    for (const auto& c : d.components) o.addComponent(*c.type).setEnabled(c.enabled);
    made[&d] = &o;
    for (const auto& child : d.children) create(engine, child, &o, made);
    if (!d.active) o.setActive(false);
}

// Decodes the stored values again, now into the real components. A failure at this stage is logged
// and the remaining fields are still applied. made is keyed by address, so the description must be
// the very one create walked.
void applyFields(const ObjectDesc& d, const std::string& file, InstanceResolver& resolver,
                 std::map<const ObjectDesc*, SceneObject*>& made) {
    SceneObject* o = made[&d];
    resolver.setScope(d.scope);
    for (size_t i = 0; i < d.components.size(); ++i) {
        const ComponentDesc& c = d.components[i];
        Component& component = *o->components()[i];
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
            FieldContext ctx;
            ctx.resolver = &resolver;
            if (!c.type->field(it.key())->decode(component, it.value(), ctx))
                log::error(file + ": " + d.path + ": " + c.type->name + "." + it.key() + ": " +
                           ctx.error);
        }
    }
    for (const auto& child : d.children) applyFields(child, file, resolver, made);
}

}  // namespace

// Runs create for all roots before applyFields for any, so the first root may refer to the last.
// Both passes sit inside one batch, and the result follows the order of desc.roots.
std::vector<SceneObject*> instantiateDesc(Engine& engine, const SceneDesc& desc,
                                          SceneObject* parent) {
    engine.beginBatch();
    std::map<const ObjectDesc*, SceneObject*> made;
    std::vector<SceneObject*> roots;
    for (const auto& r : desc.roots) {
        create(engine, r, parent, made);
        roots.push_back(made[&r]);
    }
    InstanceResolver resolver(desc, made);
    for (const auto& r : desc.roots) applyFields(r, desc.file, resolver, made);
    engine.endBatch();
    return roots;
}

}  // namespace grit
