// The colour tint and its blur. Pass 0 multiplies the picture by "_ColorTint". Pass 1 spreads each
// pixel over "_BlurRange" source pixels, in "_BlurRate" rings of eight samples each.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
in vec2 v_Uv;
out vec4 o_Color;

@pass Tint
uniform vec4 _ColorTint;

void main() {
    o_Color = texture(_MainTex, v_Uv) * _ColorTint;
}

@pass Blur
uniform float _BlurRange;
uniform float _BlurRate;

void main() {
    const vec2 directions[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0),
                                       vec2(0.0, -1.0), vec2(0.7071, 0.7071),
                                       vec2(-0.7071, 0.7071), vec2(0.7071, -0.7071),
                                       vec2(-0.7071, -0.7071));
    int rings = int(clamp(_BlurRate, 1.0, 4.0));
    vec4 sum = texture(_MainTex, v_Uv);
    float weight = 1.0;
    for (int ring = 1; ring <= 4; ++ring) {
        if (ring > rings) {
            break;
        }
        vec2 reach = _MainTex_TexelSize.xy * _BlurRange * float(ring) / float(rings);
        float ringWeight = 1.0 - 0.5 * float(ring - 1) / float(rings);
        for (int i = 0; i < 8; ++i) {
            sum += texture(_MainTex, v_Uv + directions[i] * reach) * ringWeight;
            weight += ringWeight;
        }
    }
    o_Color = sum / weight;
}
