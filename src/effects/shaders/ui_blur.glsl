// The UI blur, down a chain of halved targets with pass 0 and up again with pass 1. Each pass
// samples around the pixel at "_Radius" source pixels.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
in vec2 v_Uv;
out vec4 o_Color;

@pass Down
void main() {
    vec2 reach = _MainTex_TexelSize.xy * _Radius * 0.5;
    vec4 sum = texture(_MainTex, v_Uv) * 4.0;
    sum += texture(_MainTex, v_Uv + vec2(-reach.x, -reach.y));
    sum += texture(_MainTex, v_Uv + vec2(reach.x, reach.y));
    sum += texture(_MainTex, v_Uv + vec2(reach.x, -reach.y));
    sum += texture(_MainTex, v_Uv + vec2(-reach.x, reach.y));
    o_Color = sum / 8.0;
}

@pass Up
void main() {
    vec2 reach = _MainTex_TexelSize.xy * _Radius * 0.5;
    vec4 sum = texture(_MainTex, v_Uv + vec2(-reach.x * 2.0, 0.0));
    sum += texture(_MainTex, v_Uv + vec2(-reach.x, reach.y)) * 2.0;
    sum += texture(_MainTex, v_Uv + vec2(0.0, reach.y * 2.0));
    sum += texture(_MainTex, v_Uv + vec2(reach.x, reach.y)) * 2.0;
    sum += texture(_MainTex, v_Uv + vec2(reach.x * 2.0, 0.0));
    sum += texture(_MainTex, v_Uv + vec2(reach.x, -reach.y)) * 2.0;
    sum += texture(_MainTex, v_Uv + vec2(0.0, -reach.y * 2.0));
    sum += texture(_MainTex, v_Uv + vec2(-reach.x, -reach.y)) * 2.0;
    o_Color = sum / 12.0;
}
