"""The scene-file building blocks the scene tools share: nodes, references and the common widgets."""


def image(color, shape=None, raycast=False, **extra):
    fields = {"color": list(color), "raycastTarget": raycast}
    if shape:
        fields["shape"] = shape
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size, color=(1, 1, 1, 1), alignment="MiddleCenter", bold=False, **extra):
    fields = {"text": value, "fontSize": size, "color": list(color), "alignment": alignment, "raycastTarget": False}
    if bold:
        fields["fontStyle"] = "Bold"
    fields.update(extra)
    return {"type": "Text", "fields": fields}


def node(name, components, children=None, node_id=None, active=True):
    result = {"name": name}
    if node_id:
        result["id"] = node_id
    if not active:
        result["active"] = False
    result["components"] = components
    if children:
        result["children"] = children
    return result


def ref(node_id, component=None):
    value = {"ref": node_id}
    if component:
        value["component"] = component
    return value
