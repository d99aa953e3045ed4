// The screen fade: the picture goes toward "_FadeColor" (black when the material sets none) by
// "_FadeAmount", from 0, untouched, to 1, all colour.
uniform sampler2D _MainTex;
uniform vec4 _FadeColor;
uniform float _FadeAmount;
in vec2 v_Uv;
out vec4 o_Color;

@pass Fade
void main() {
    vec4 picture = texture(_MainTex, v_Uv);
    o_Color = vec4(mix(picture.rgb, _FadeColor.rgb, clamp(_FadeAmount, 0.0, 1.0)), picture.a);
}
