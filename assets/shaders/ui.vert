#version 300 es
// Screen UI (panels, buttons, images with fill, texts, the joystick) and 3D texts.
layout(location = 0) in vec3 a_Position;  // pixels (screen) or world units (3D text)
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec4 a_Local;     // xy: from the shape's centre, zw: its half size (pixels)
layout(location = 4) in vec2 a_Params;    // x: kind (see ui.frag), y: corner radius (pixels)

uniform mat4 u_Matrix;

out vec2 v_UV;
out vec4 v_Color;
out vec4 v_Local;
out vec2 v_Params;

void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    v_Local = a_Local;
    v_Params = a_Params;
    gl_Position = u_Matrix * vec4(a_Position, 1.0);
}
